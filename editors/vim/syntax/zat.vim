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
syn match   zatVerb "^\s*\<\(fopen\|for\|goto\|grestore\|gsave\|icon\|if\|include\|input\|inset\|join\)\>"
syn match   zatVerb "^\s*\<\(marker\|move\|narc\|newpath\|next\|panel\|pie\|plotter\|postscript\|print\|rbezier\)\>"
syn match   zatVerb "^\s*\<\(region\|return\|reverse\|rline\|rmove\|rot\|rotate\|save\|scale\|size\)\>"
syn match   zatVerb "^\s*\<\(stroke\|sub\|tran\|translate\|until\|while\|write\)\>"

" Options of BOX, CIRCLE, BEGIN PATH/BOX/TEXT/PANELS, ALINE, JOIN, FOR, IF, INSET, PANEL,
" SET JOIN and CAP.
syn keyword zatOption add alpha arrow bevel both butt clip depth just justify mitre name noborder
syn keyword zatOption nobox nostroke round square start step then to width
syn keyword zatOption gap hgap vgap sharex sharey labels height span

" Colour and fill names.
syn keyword zatColor aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond
syn keyword zatColor blue blueviolet brown burlywood cadetblue chartreuse chocolate clear coral
syn keyword zatColor cornflowerblue cornsilk crimson cyan darkblue darkcyan darkgoldenrod darkgray
syn keyword zatColor darkgreen darkgrey darkkhaki darkmagenta darkolivegreen darkorange darkorchid
syn keyword zatColor darkred darksalmon darkseagreen darkslateblue darkslategray darkslategrey
syn keyword zatColor darkturquoise darkviolet deeppink deepskyblue dimgray dimgrey dodgerblue
syn keyword zatColor firebrick floralwhite forestgreen fuchsia gainsboro ghostwhite gold goldenrod
syn keyword zatColor gray green greenyellow grey grey1 grey10 grey20 grey30 grey40 grey5 grey50
syn keyword zatColor grey60 grey70 grey80 grey90 grid grid1 grid2 grid3 grid4 grid5 honeydew hotpink
syn keyword zatColor indianred indigo ivory khaki lavender lavenderblush lawngreen lemonchiffon
syn keyword zatColor lightblue lightcoral lightcyan lightgoldenrodyellow lightgray lightgreen
syn keyword zatColor lightgrey lightpink lightsalmon lightseagreen lightskyblue lightslategray
syn keyword zatColor lightslategrey lightsteelblue lightyellow lime limegreen linen magenta maroon
syn keyword zatColor mediumaquamarine mediumblue mediumorchid mediumpurple mediumseagreen
syn keyword zatColor mediumslateblue mediumspringgreen mediumturquoise mediumvioletred midnightblue
syn keyword zatColor mintcream mistyrose moccasin navajowhite navy oldlace olive olivedrab orange
syn keyword zatColor orangered orchid palegoldenrod palegreen paleturquoise palevioletred papayawhip
syn keyword zatColor peachpuff peru pink plum powderblue purple rebeccapurple red rosybrown
syn keyword zatColor royalblue rshade rshade1 rshade2 rshade3 rshade4 rshade5 saddlebrown salmon
syn keyword zatColor sandybrown seagreen seashell shade shade1 shade2 shade3 shade4 shade5 sienna
syn keyword zatColor silver skyblue slateblue slategray slategrey snow springgreen steelblue tan
syn keyword zatColor teal thistle tomato turquoise violet wheat white whitesmoke yellow yellowgreen
syn match   zatColor "#\x\{6}\(\x\x\)\=\>"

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
syn keyword zatSetItem contained join cap fontlwidth minus seed alpha
syn region  zatSetLine matchgroup=zatVerb start="^\s*\<\(set\)\>" end="$" oneline keepend
      \ contains=zatSetItem,zatOption,zatColor,zatNumber,zatString,zatComment

" Text and table blocks hold markup only.
syn region  zatTextBlock matchgroup=zatBlock start="^\s*begin\s\+\(text\|table\)\>.*$"
      \ end="^\s*end\s\+\(text\|table\)\>" contains=@zatMarkupAll

" Graph and key blocks have words of their own.
syn keyword zatGraphWord contained alpha axis bar base bigfile color colors data dist dpoints dsubticks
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
" Colour maps of grids.
syn keyword zatGraphWord contained colorbar colormap interpolate palette zlog zmax zmin ztitle
" Contour plots and surfaces of grids.
syn keyword zatGraphWord contained contour format levels nlevels mesh nohidden view
" Histograms, step lines and time axes.
syn keyword zatGraphWord contained bins density hist steps time
syn match   zatDataSet "\<[dg]\d\+\>" contained
syn region  zatGraphBlock matchgroup=zatBlock start="^\s*begin\s\+\(graph\|key\|surface\)\>"
      \ end="^\s*end\s\+\(graph\|key\|surface\)\>"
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
