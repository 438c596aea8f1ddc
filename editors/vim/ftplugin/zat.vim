" ZAT scripts: :make checks the script with kzat (compiler/kzat.vim).
if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1
compiler kzat
setlocal commentstring=!\ %s
let b:undo_ftplugin = "setlocal makeprg< errorformat< commentstring<"
