" Vim syntax file
" Language:    ZAT, the drawing language of kzat
" Filenames:   *.zat
" Install:     copy syntax/ and ftdetect/ into ~/.vim (or share/vim/vimfiles)

if exists("b:current_syntax")
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

" Scripts are read in any case.
syn case ignore

" Command verbs: the first word of a line (SET, TEXT and TEXTDEF start
" regions below). Later items win at the same place, so the block regions
" below take over their BEGIN lines.
syn match   zatVerb "^\s*\<\(aline\|amove\|arc\|arcto\|begin\|bezier\|bigfile\|box\|call\|circle\)\>"
syn match   zatVerb "^\s*\<\(closepath\|curve\|define\|defmarker\|dfont\|draw\|else\|end\|fclose\|fill\)\>"
syn match   zatVerb "^\s*\<\(fopen\|for\|goto\|grestore\|gsave\|icon\|if\|include\|input\|join\)\>"
syn match   zatVerb "^\s*\<\(marker\|move\|narc\|newpath\|next\|pie\|plotter\|postscript\|print\|rbezier\)\>"
syn match   zatVerb "^\s*\<\(region\|return\|reverse\|rline\|rmove\|rot\|rotate\|save\|scale\|size\)\>"
syn match   zatVerb "^\s*\<\(stroke\|sub\|tran\|translate\|until\|while\|write\)\>"

" Options of BOX, CIRCLE, BEGIN PATH/BOX/TEXT, ALINE, FOR, IF, SET JOIN and CAP.
syn keyword zatOption add arrow bevel both butt clip depth just justify mitre name noborder
syn keyword zatOption nobox nostroke round square start step then to width

" Colour and fill names.
syn keyword zatColor clear black white red green blue magenta yellow grey grey90 grey80 grey70
syn keyword zatColor grey60 grey50 grey40 grey30 grey20 grey10 grey5 grey1 grid grid1 grid2
syn keyword zatColor grid3 grid4 grid5 shade shade1 shade2 shade3 shade4 shade5 rshade rshade1
syn keyword zatColor rshade2 rshade3 rshade4 rshade5

syn match   zatNumber  "\<\d\+\(\.\d*\)\=\(e[-+]\=\d\+\)\=\>"
syn match   zatNumber  "\.\d\+\(e[-+]\=\d\+\)\=\>"
syn match   zatCall    "@\h\w*"
syn match   zatBlockName "\(\<\(begin\|end\)\s\+\)\@<=\a\w*"
syn match   zatComment "!.*$" contains=@Spell

" Text markup, in TEXT lines, text blocks and strings.
syn match   zatMarkup  "\\\a\+" contained
syn match   zatMarkup  "\\[^a-zA-Z]" contained
syn match   zatMarkupOp "[\^_{}#]" contained
syn cluster zatMarkupAll contains=zatMarkup,zatMarkupOp
syn region  zatString  start=+"+ end=+"+ oneline contains=@zatMarkupAll

" TEXT and TEXTDEF take the rest of the line as text.
syn region  zatTextLine matchgroup=zatVerb start="^\s*\<\(text\|textdef\)\>" end="$" oneline keepend contains=@zatMarkupAll

" SET items.
syn keyword zatSetItem contained hei font justify just color dashlen ldist dash lstyle lwidth
syn keyword zatSetItem contained join cap fontlwidth minus seed
syn region  zatSetLine matchgroup=zatVerb start="^\s*\<\(set\)\>" end="$" oneline keepend
      \ contains=zatSetItem,zatOption,zatColor,zatNumber,zatString,zatComment

" Text and table blocks hold markup only.
syn region  zatTextBlock matchgroup=zatBlock start="^\s*begin\s\+\(text\|table\)\>.*$"
      \ end="^\s*end\s\+\(text\|table\)\>" contains=@zatMarkupAll

" Graph and key blocks have words of their own.
syn keyword zatGraphWord contained axis bar base bigfile color data dist dpoints dsubticks
syn keyword zatGraphWord contained dticks err errdown errup errwidth fill font from fullsize
syn keyword zatGraphWord contained grid hei herr herrleft herrright herrwidth hscale key
syn keyword zatGraphWord contained keyfill labels length let line log lstyle lwidth marker max
syn keyword zatGraphWord contained mdata min minus mscale msize names noborder nobox nofirst nolast
syn keyword zatGraphWord contained nomiss nomissing nsubticks nticks off offset on places pos
syn keyword zatGraphWord contained points position rot rotate shift side size smooth smoothm step
syn keyword zatGraphWord contained subticks text ticks title to vscale width x2axis x2labels
syn keyword zatGraphWord contained x2names x2places x2side x2subticks x2ticks x2title xaxis
syn keyword zatGraphWord contained xlabels xmax xmin xnames xplaces xside xsubticks xticks
syn keyword zatGraphWord contained xtitle y2axis y2labels y2names y2places y2side y2subticks
syn keyword zatGraphWord contained y2ticks y2title yaxis ylabels ymax ymin ynames yplaces yside
syn keyword zatGraphWord contained ysubticks yticks ytitle
" Contour plots of grids.
syn keyword zatGraphWord contained contour format levels nlevels
" Histograms, step lines and time axes.
syn keyword zatGraphWord contained bins density hist steps time
syn match   zatDataSet "\<[dg]\d\+\>" contained
syn region  zatGraphBlock matchgroup=zatBlock start="^\s*begin\s\+\(graph\|key\)\>"
      \ end="^\s*end\s\+\(graph\|key\)\>"
      \ contains=zatGraphWord,zatDataSet,zatColor,zatNumber,zatString,zatComment

" Blocks span many lines: a script is short, so work out the state from its start.
syn sync fromstart

hi def link zatVerb      Statement
hi def link zatBlock     Statement
hi def link zatBlockName Type
hi def link zatOption    Type
hi def link zatSetItem   Type
hi def link zatGraphWord Type
hi def link zatColor     Constant
hi def link zatNumber    Number
hi def link zatString    String
hi def link zatTextLine  String
hi def link zatComment   Comment
hi def link zatCall      Function
hi def link zatDataSet   Identifier
hi def link zatMarkup    Special
hi def link zatMarkupOp  SpecialChar

let b:current_syntax = "zat"
let &cpo = s:cpo_save
unlet s:cpo_save
