" ZAT scripts
autocmd BufRead,BufNewFile *.zat setfiletype zat
