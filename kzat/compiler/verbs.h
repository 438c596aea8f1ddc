// The verbs of the language, one a line in the order of their codes. From
// this one list come the command codes (cmd_<id>, record.h), the keyword table
// (keyword.cpp) and the two dispatch tables: the compiler's (compile.cpp)
// calls put_<compile> to write the rest of a verb's record, the executor's
// (exec.cpp) calls run_<run> to run it. Both columns name a handler for every
// verb, and `ignored` where that pass has nothing to do (the verb is accepted
// and ignored there), so a verb added here without a compiler and an executor
// entry does not build.
//
//   id        cmd_<id> names the code
//   code      word 0 of the statement record: 1 up, in order, with no gaps
//   name      the verb as scripts write it (upper case); "!" and "Assignment"
//             never match a script word, they name the comment and the
//             assignment in messages. Further names: ZAT_VERB_SYNONYMS.
//   compile   put_<compile>: the compiler's handler
//   run       run_<run>: the executor's handler
//
// The assignment and the comment are never reached by their names: the
// compiler writes an assignment when it meets "=", and the tokenizer ends a
// line at "!".
//
// The layout each verb writes is drawn in record.h.
#pragma once

#define ZAT_VERBS(X)                                                   \
  /* id          code name          compile      run     */            \
  X(aline,       1,   "ALINE",      line,        line)                 \
  X(amove,       2,   "AMOVE",      xy,          move_to)              \
  X(arc,         3,   "ARC",        arc,         arc)                  \
  X(arcto,       4,   "ARCTO",      arcto,       arcto)                \
  X(begin,       5,   "BEGIN",      begin,       begin)                \
  X(bezier,      6,   "BEZIER",     bezier,      bezier)               \
  X(box,         7,   "BOX",        box,         box)                  \
  X(circle,      8,   "CIRCLE",     circle,      circle)               \
  X(closepath,   9,   "CLOSEPATH",  closepath,   closepath)            \
  X(curve,       10,  "CURVE",      curve,       curve)                \
  X(define,      11,  "DEFINE",     define,      ignored)              \
  X(dfont,       12,  "DFONT",      dfont,       dfont)                \
  X(else,        13,  "ELSE",       else,       else)                 \
  X(end,         14,  "END",        end,         end)                  \
  X(fclose,      15,  "FCLOSE",     bare,        ignored)              \
  X(fill,        16,  "FILL",       bare,        fill)                 \
  X(fopen,       17,  "FOPEN",      for,         fopen)                \
  X(for,         18,  "FOR",        for,         for)                  \
  X(goto,        19,  "GOTO",       goto,        ignored)              \
  X(gsave,       20,  "GSAVE",      bare,        gsave)                \
  X(icon,        21,  "ICON",       xy_end,      ignored)              \
  X(if,          22,  "IF",         if,          if)                   \
  X(include,     23,  "INCLUDE",    include,     ignored)              \
  X(input,       24,  "INPUT",      join,        join)                 \
  X(join,        25,  "JOIN",       join,        join)                 \
  X(marker,      26,  "MARKER",     marker,      marker)               \
  X(move,        27,  "MOVE",       str_end,     move)                 \
  X(narc,        28,  "NARC",       arc,         arc)                  \
  X(newpath,     29,  "NEWPATH",    bare,        newpath)              \
  X(next,        30,  "NEXT",       next,        next)                 \
  X(pie,         31,  "PIE",        pie,         ignored)              \
  X(print,       32,  "PRINT",      print,       print)                \
  X(rbezier,     33,  "RBEZIER",    bezier,      bezier)               \
  X(region,      34,  "REGION",     region,      ignored)              \
  X(reverse,     35,  "REVERSE",    bare,        reverse)              \
  X(rline,       36,  "RLINE",      line,        line)                 \
  X(rmove,       37,  "RMOVE",      xy_end,      move_to)              \
  X(rotate,      38,  "ROTATE",     num_end,     rotate)               \
  X(save,        39,  "SAVE",       str_end,     save)                 \
  X(scale,       40,  "SCALE",      xy_end,      scale)                \
  X(set,         41,  "SET",        set,         set)                  \
  X(size,        42,  "SIZE",       size,        size)                 \
  X(stroke,      43,  "STROKE",     bare,        stroke)               \
  X(sub,         44,  "SUB",        sub,         sub)                  \
  X(text,        45,  "TEXT",       text,        text)                 \
  X(translate,   46,  "TRANSLATE",  xy_end,      translate)            \
  X(until,       47,  "UNTIL",      until,       ignored)              \
  X(while,       48,  "WHILE",      while,       ignored)              \
  X(write,       49,  "WRITE",      write,       write)                \
  X(return,      50,  "RETURN",     num,         return)               \
  X(assign,      51,  "Assignment", ignored,     assign)               \
  X(call,        52,  "CALL",       call,        call)                 \
  X(comment,     53,  "!",          ignored,     ignored)              \
  X(grestore,    54,  "GRESTORE",   bare,        grestore)             \
  X(postscript,  55,  "POSTSCRIPT", postscript,  postscript)           \
  X(draw,        56,  "DRAW",       str_end,     unknown)              \
  X(plotter,     57,  "PLOTTER",    plotter,     plotter)              \
  X(bigfile,     58,  "BIGFILE",    str_end,     bigfile)              \
  X(textdef,     59,  "TEXTDEF",    textdef,     textdef)              \
  X(defmarker,   60,  "DEFMARKER",  defmarker,   ignored)              \
  X(inset,       61,  "INSET",      inset,       inset)                \
  X(panel,       62,  "PANEL",      panel,       panel)

// Further names of a verb: S(id, name).
#define ZAT_VERB_SYNONYMS(S) \
  S(rotate,    "ROT")        \
  S(translate, "TRAN")
