" Vim compiler file for ZAT scripts: :make checks the current script with
" kzat --check (compile only: nothing is run, no picture written) and fills
" the quickfix list from the FILE:LINE: message lines of --messages=gnu.
if exists("current_compiler")
  finish
endif
let current_compiler = "kzat"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

CompilerSet makeprg=kzat\ --check\ --messages=gnu\ %:S
" The FILE:LINE: lines are the messages; kzat's own listing on standard
" output (the source echo, the "N: " lines) is left out of the list.
CompilerSet errorformat=%f:%l:\ %m,%-G%.%#
