// The statement compiler: records of each verb family compared as listings,
// qualifier slots, block records, subroutine definitions, messages and the
// end-of-file check.
#include "compile_fixture.h"

#include "kzat/compiler/qualifier.h"
#include "kzat/compiler/record.h"
#include "kzat/driver/driver.h"

namespace {

// The lines of one test share the compiler's state: variable numbers, defined markers and open
// blocks carry over from line to line. The order of a case list therefore matters, and a line put
// in the middle can change the numbers expected further down.
class Records : public CompileTest {
protected:
  struct Case {
    const char *line;    // script line
    std::string listing; // expected record listing
  };
  // Compiles the lines in order, each checked against its listing.
  void check(const std::vector<Case> &cases) {
    // A mismatch does not stop the loop, so one run shows each line of the list that differs.
    for (const Case &c : cases) EXPECT_EQ(line(c.line), c.listing) << c.line;
  }
};

// A listing is the verb and its items, parted by bars. The number after EXPR counts the words of
// the expression: a number takes 3, and a string takes 1 plus its text at four characters a word,
// so "f.eps" gives 3. The last case needs the defmarker line before it: blob then gets 42, the
// number after flower's 41.
TEST_F(Records, VerbFamilies) {
  const std::string n1 = num("1"), n2 = num("2"), n3 = num("3");
  check({
      {"", "0"},
      {"! only a comment", "0"},
      {"amove 1 2", "AMOVE | " + n1 + " | " + n2},
      {"aline 1 2 arrow both", "ALINE | " + n1 + " | " + n2 + " | AREA 3"},
      {"rline 1 2", "RLINE | " + n1 + " | " + n2 + " | AREA 0"},
      {"arc 1 0 90", "ARC | " + n1 + " | " + num("0") + " | " + num("90")},
      {"arcto 1 2 3 1 2", "ARCTO | " + n1 + " | " + n2 + " | " + n3 + " | " + n1 + " | " + n2},
      {"rbezier 1 2 3 1 2 3", "RBEZIER | " + n1 + " | " + n2 + " | " + n3 + " | " + n1 + " | " + n2 + " | " + n3},
      {"curve 1 2 3 1 2", "CURVE | 111 | " + n1 + " | " + n2 + " | 111 | " + n3 + " | " + n1 + " | 999"},
      {"closepath", "CLOSEPATH"},
      {"closepath 2", "CLOSEPATH | " + n2},
      {"size 10 2 box", "SIZE | " + num("10") + " | " + n2 + " | AREA 1"},
      {"rotate 2", "ROT | " + n2},
      {"translate 1 2", "TRAN | " + n1 + " | " + n2},
      {"stroke", "STROKE"},
      {"pie 1 2 3 fill shade", "PIE | " + n1 + " | " + n2 + " | " + n3 + " | AREA 1 | " + cst(0x02000020)},
      {"marker fcircle", "MARKER | " + cst(3) + " | 0"},
      {"marker flower 2", "MARKER | " + cst(41) + " | " + n2},
      {"marker (2) 3", "MARKER | EXPR 6: ARG 3: NUM 2 FN CVTINT | " + n3},
      {"save p1", "SAVE | EXPR 2: STR \"P1\""},
      {"postscript \"f.eps\" 1 2", "POSTSCRIPT | EXPR 3: STR \"f.eps\" | " + n1 + " | " + n2},
      {"join p1 <-> p2", "JOIN | EXPR 2: STR \"P1\" | 3 | EXPR 2: STR \"P2\" | AREA 0 0"},
      {"join p1 -|- p2 arrow end round 2",
       "JOIN | EXPR 2: STR \"P1\" | 7 | EXPR 2: STR \"P2\" | AREA 2 1 | EXPR 3: NUM 2"},
      {"text Hello,  World", "TEXT | TEXT \"Hello,  World\""},
      {"  Text \"quoted\" ! kept", "TEXT | TEXT \"\"quoted\" ! kept\""},
      {"text", "TEXT | TEXT \"\""},
      {"textdef \\def\\x{y}", "TEXTDEF | TEXT \"\\def\\x{y}\""},
      {"write 3 \"ab\"", "WRITE | 49 | 1 | " + n3 + " | 49 | 2 | EXPR 2: STR \"ab\""},
      {"dfont \"Helvetica\"", "DFONT | EXPR 4: STR \"Helvetica\""},
      {"if 1 then", "IF | " + n1},
      {"else", "ELSE"},
      {"return 2", "RETURN | " + n2},
      {"plotter fonts", "PLOTTER"},
      {"defmarker blob rm 65 1 -0.5 -0.5", "DEFMARKER"},
      {"marker blob", "MARKER | " + cst(42) + " | 0"},
  });
  // The messages of the whole list collect in out, so this one check proves that none of the lines
  // printed anything.
  EXPECT_EQ(out, "");
}

// Variables are numbered as they first appear: a is 0, b$ 1, c 2 and i 3, and a second assignment
// to a finds 0 again. In c=a+1 the variable takes 2 words, the number 3 and the operator 1, hence
// EXPR 6. The AREA of FOR tells whether a step expression follows.
TEST_F(Records, AssignmentsAndLoops) {
  check({
      {"a = 3", "Assignment | 0 | " + num("3")},
      {"a=4", "Assignment | 0 | " + num("4")},
      {"b$ = \"x\"", "Assignment | 1 | EXPR 2: STR \"x\""},
      {"c=a+1", "Assignment | 2 | EXPR 6: VAR 0 NUM 1 OP +"},
      {"for i = 1 to 10 step 2", "FOR | 3 | " + num("1") + " | " + num("10") + " | AREA 1 | " + num("2")},
      {"for i=1 to 10", "FOR | 3 | " + num("1") + " | " + num("10") + " | AREA 0"},
      {"next i", "NEXT | EXPR 2: VAR 3"},
  });
  EXPECT_EQ(out, "");
}

// A slot whose qualifier has an argument holds the distance from that slot to the argument, in
// words. For the second box the area fills words 1 to 8, so the name at word 9 gives slot 4 the
// value 5. The name item is 4 words long (2 ahead of its 2-word string), which puts the colour at
// word 13 and 10 into slot 3. Changing the length of an item therefore moves the distances of
// those after it.
TEST_F(Records, QualifierSlotsHoldValuesOrDistances) {
  check({
      // Slots: 1 justify, 2 nostroke, 3 fill, 4 name; arguments follow the area in line order.
      {"box 2 3 fill red", "BOX | " + num("2") + " | " + num("3") + " | AREA 0 0 6 0 0 0 0 0 | " + cst(0x01FF0000)},
      {"box 2 3 name b1 justify cc nobox fill grey50",
       "BOX | " + num("2") + " | " + num("3") + " | AREA 17 1 10 5 0 0 0 0 | EXPR 2: STR \"B1\" | " + cst(0x01646464)},
      {"circle 1 just tc nostroke", "CIRCLE | " + num("1") + " | AREA 18 1 0 0 0 0"},
      {"begin path stroke fill grey50 clip", "BEGIN | 1 | AREA 1 2 1 | " + cst(0x01646464)},
      {"begin box add .5 nostroke name n", "BEGIN | 2 | AREA 6 0 1 8 0 0 | " + num("0.5") + " | EXPR 2: STR \"N\""},
      {"end box", "END | AREA 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
      {"begin scale 1 2", "BEGIN | 3 | " + num("1") + " | " + num("2")},
      {"begin rot 45", "BEGIN | 4 | " + num("45")},
      {"begin name n1", "BEGIN | 8 | EXPR 2: STR \"N1\""},
      {"begin clip", "BEGIN | 19"},
  });
  EXPECT_EQ(out, "");
}

// A colour or marker name is resolved to a constant while compiling; a number, an expression or a
// string variable is wrapped in a CVT function instead, to be converted when run. The argument
// costs 2 words on top of its expression and the function 1, so 0.5 gives 3 + 2 + 1 = 6. The unset
// x becomes variable 0 merely by being used, which is why c$ is 1.
TEST_F(Records, ColourAndMarkerItemForms) {
  check({
      {"set color grey50", "SET | 504 | " + cst(0x01646464)},
      {"set color 0.5", "SET | 504 | EXPR 6: ARG 3: NUM 0.5 FN CVTGREY"},
      {"set color (1-x)", "SET | 504 | EXPR 9: ARG 6: NUM 1 VAR 0 OP - FN CVTGREY"},
      {"c$ = \"red\"", "Assignment | 1 | EXPR 2: STR \"red\""},
      {"set color c$", "SET | 504 | EXPR 5: ARG 2: SVAR 1 FN CVTCOLOR"},
      {"m$ = \"dot\"", "Assignment | 2 | EXPR 2: STR \"dot\""},
      {"marker m$", "MARKER | EXPR 5: ARG 2: SVAR 2 FN CVTMARKER | 0"},
      {"set hei .5 just cc lwidth 2 join round cap square dash 3 ldist 1 fontlwidth 2",
       "SET | 501 | " + num("0.5") + " | 503 | 17 | 507 | " + num("2") + " | 508 | 1 | 509 | 2 | 506 | " +
           num("3") + " | 505 | " + num("1") + " | 510 | " + num("2")},
  });
  EXPECT_EQ(out, "");
}

// The hook that turns a font name into a constant is shared state, so the test sets it before each
// stage and takes it away at the end.
TEST_F(Records, SetFontUsesTheFontListOnceInstalled) {
  qualifier_set_font_constant(nullptr); // start-up may have installed kzat's own
  EXPECT_EQ(line("set font rm"), "SET | 502 | EXPR 5: ARG 2: STR \"RM\" FN CVTFONT"); // looked up when run
  // A known name appends a constant item, an unknown one appends nothing. The empty result must
  // still be listed as EXPR 0, so that the 501 of hei keeps its place behind it.
  qualifier_set_font_constant([](const char *name, std::vector<int32_t> &pcode) {
    if (std::string(name) == "RM") pcode.insert(pcode.end(), {rec_constant, 4});
  });
  EXPECT_EQ(line("set font rm hei 1"), "SET | 502 | " + cst(4) + " | 501 | " + num("1"));
  EXPECT_EQ(line("set font zz hei 1"), "SET | 502 | EXPR 0: | 501 | " + num("1")); // the layout holds
  qualifier_set_font_constant(nullptr);
  EXPECT_EQ(out, "");
}

// Both spellings of a call must give the same record. Each argument takes 2 + 3 words and the SUB
// item 1, so two arguments make 5 + 5 + 1 = 11. The bare call shows that leaving out the two
// parameters brings no message while compiling.
TEST_F(Records, CallsBuildOneExpression) {
  line("sub draw_it x y");
  line("end sub");
  const std::string call = "CALL | EXPR 11: ARG 3: NUM 1 ARG 3: NUM 2 SUB 1";
  EXPECT_EQ(line("@draw_it 1 2"), call);
  EXPECT_EQ(line("call draw_it 1 2"), call);
  EXPECT_EQ(line("@draw_it"), "CALL | EXPR 1: SUB 1");
  EXPECT_EQ(line("call draw_it"), "CALL | EXPR 1: SUB 1");
  EXPECT_EQ(out, "");
}

// Parameters are numbered from 200 in their own range, x 200 and n$ 201, while a name first met in
// the body, such as y, takes the next global number. After END SUB the name x no longer finds the
// parameter and becomes global 2, after y and z.
TEST_F(Records, SubroutineParametersAreLocalUntilEndSub) {
  EXPECT_EQ(line("sub f x n$"), "SUB | 1");
  EXPECT_EQ(line("y = x"), "Assignment | 0 | EXPR 2: VAR 200"); // body names are global
  EXPECT_EQ(line("write n$"), "WRITE | 49 | 2 | EXPR 2: SVAR 201");
  EXPECT_EQ(line("end sub"), "END | AREA 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  int start = 0, end = 0;
  // The start and end are stored line numbers, those of the SUB and END SUB lines themselves. Type
  // 2 is the string parameter n$, the same code that WRITE puts before a string.
  sub_get_startend(1, &start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 4);
  EXPECT_EQ(sub_param_type(1, 2), 2);
  EXPECT_EQ(line("z = x"), "Assignment | 1 | EXPR 2: VAR 2"); // x is now a new global
  EXPECT_EQ(out, "");
}

// The refused g gets a record without a number and uses none up, so h is 2, straight after f. The
// END SUB in between closes f.
TEST_F(Records, NestedSubIsRefused) {
  line("sub f");
  EXPECT_EQ(line("sub g"), "SUB");
  line("end sub");
  EXPECT_EQ(line("sub h"), "SUB | 2");
  flush(); // the message has no line end of its own
  EXPECT_EQ(out, "2: Cannot define a subroutine within a sub \n");
}

// Inside a raw block each line is kept whole, with leading blanks, comments and unknown verbs, as
// 5, the block's type and the text. Only the END naming the open block closes it, in upper or
// lower case, and is stored as 5 and 0; any other END, such as end graph inside xaxis, is plain
// text.
TEST_F(Records, RawTextBlocks) {
  check({
      {"begin graph", "BEGIN | 10 | 0"},
      {"  xaxis min 0", "5 | 10 | TEXT \"  xaxis min 0\""},
      {"", "5 | 10 | TEXT \"\""},
      {"end xaxis", "5 | 10 | TEXT \"end xaxis\""},
      {"bogus verb ! no message here", "5 | 10 | TEXT \"bogus verb ! no message here\""},
      {"END GRAPH", "5 | 0"},
      {"amove 1 2", "AMOVE | " + num("1") + " | " + num("2")},
      {"begin text width 5", "BEGIN | 9 | AREA 2 0 | " + num("5") + " | 0"},
      {"Hello", "5 | 9 | TEXT \"Hello\""},
      {"end text", "5 | 0"},
      {"begin xaxis", "BEGIN | 11 | 0"},
      {"end graph", "5 | 11 | TEXT \"end graph\""},
      {"end x2axis", "5 | 11 | TEXT \"end x2axis\""},
      {"end xaxis", "5 | 0"},
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(eof(), "");
}

// The message carries the line that opened the block, not the last one read. The check also closes
// the block: without that, amove would be stored as raw text, and blocks left open by one test
// would reach the next through the fixture's set-up.
TEST_F(Records, EndOfFileInsideABlock) {
  line("begin text");
  line("never closed");
  EXPECT_EQ(eof(), "1: BEGIN TEXT at line 1 has no END TEXT\n");
  EXPECT_EQ(line("amove 1 2"), "AMOVE | " + num("1") + " | " + num("2")); // the block is closed
  EXPECT_EQ(eof(), "");
}

// IF, FOR, SUB and BEGIN are paired in the compiling pass: an end that
// closes nothing is reported at its own line, a construct never closed at the
// line that opened it (when an outer end closes it, or at the end).
TEST_F(Records, ConstructsArePairedWithTheirEnds) {
  // The messages are the whole expected output, line prefixes included, as the scripts are
  // numbered from 1 each time.
  struct Pairing {
    std::vector<std::string> script;
    std::string messages;
  };
  // Short and long names pair (rot with rotate). An outer end that closes an unfinished inner
  // construct reports the inner one at its opening line and then closes the outer one too, so END
  // IF over an open FOR gives a single message. Constructs still open at the end are reported in
  // the order they were opened.
  const Pairing cases[] = {
      {{"if 1 then", "for i = 1 to 2", "next i", "else", "end if"}, ""},
      {{"for i = 1 to 3", "if i=2 then", "next i", "end if", "next i"}, ""}, // NEXT in an IF: next turn
      {{"sub f a", "begin box", "end box", "end sub"}, ""},
      {{"begin rot 30", "begin path", "end path", "end rotate", "begin name \"a\"", "end name"}, ""},
      {{"amove 1 1", "if 1 then", "amove 2 2"}, "2: IF at line 2 has no END IF\n"},
      {{"for i = 1 to 3", "circle i"}, "1: FOR at line 1 has no NEXT\n"},
      {{"fopen i = 1 to 3"}, "1: FOPEN at line 1 has no NEXT\n"},
      {{"sub g", "aline 1 1"}, "1: SUB at line 1 has no END SUB\n"},
      {{"begin graph", "d1 line"}, "1: BEGIN GRAPH at line 1 has no END GRAPH\n"},
      {{"begin tran 1 1", "begin box"},
       "1: BEGIN TRAN at line 1 has no END TRAN\n2: BEGIN BOX at line 2 has no END BOX\n"},
      {{"for i = 1 to 2", "next j"}, "2: NEXT J does not close FOR I at line 1\n"},
      {{"if 1 then", "for i = 1 to 2", "end if"}, "2: FOR at line 2 has no NEXT\n"},
      {{"sub h", "if 1 then", "end sub"}, "2: IF at line 2 has no END IF\n"},
      {{"next i"}, "1: NEXT without FOR\n"},
      {{"else"}, "1: ELSE without IF\n"},
      {{"for i = 1 to 2", "else", "next i"}, "2: ELSE without IF\n"},
      {{"end if"}, "1: END IF without IF\n"},
      {{"end sub"}, "1: END SUB without SUB\n"},
      {{"begin box", "end path", "end box"}, "2: END PATH without BEGIN PATH\n"},
      {{"begin scale 2 2", "end scale", "end scale"}, "3: END SCALE without BEGIN SCALE\n"},
  };
  for (const Pairing &c : cases) {
    // The numbering and the subroutine table start over for each script. What a script leaves open
    // needs no reset, as the eof call below closes it.
    stored = 0;
    out.clear();
    sub_clear();
    for (const std::string &l : c.script) line(l);
    out += eof();
    // The joined script serves only to name the failing case.
    std::string script;
    for (const std::string &l : c.script) script += l + " / ";
    EXPECT_EQ(out, c.messages) << script;
  }
}

// A big file's lines run one at a time: nothing in them pairs.
TEST_F(Records, BigFileLinesAreNotPaired) {
  // With the checks on, these two lines would bring a NEXT without FOR and an unclosed IF. The old
  // setting is put back before eof runs, so the silence there shows that the IF was never noted as
  // open.
  bool was = compile_set_checks(false);
  line("next i");
  line("if 1 then");
  compile_set_checks(was);
  EXPECT_EQ(out + eof(), "");
}

TEST_F(Records, IncludeOpensTheFileAtCompileTime) {
  std::string name = ::testing::TempDir() + "Compile_Inc.zat";
  FILE *f = std::fopen(name.c_str(), "w");
  std::fputs("amove 1 1\n", f);
  std::fclose(f);
  // The quotes keep the case of the name, which the mixed-case file needs; an unquoted name is
  // turned to upper case, as the failing include below shows.
  EXPECT_EQ(line("include \"" + name + "\""), "INCLUDE");
  std::string text;
  int lineno = 0;
  // The include takes effect while its line is compiled: the driver's next line already comes from
  // the new file.
  ASSERT_TRUE(next_line(text, lineno));
  EXPECT_EQ(text, "amove 1 1");
  EXPECT_EQ(out, "");
  // The failed open does not end the checking of the line, so the extra word is reported as well.
  line("include no_such_file.zat extra");
  EXPECT_EQ(out, "2: Unable to open input file {NO_SUCH_FILE.ZAT} \n"
                 "2: Unexpected text on end of command {EXTRA}\n");
}

// Lines whose messages matter, with the record they still produce.
struct MessageCase {
  const char *line;
  std::string listing;
  // Expected messages without their line prefixes, which the test adds.
  std::string messages;
};

class Messages : public CompileTest {};

// A faulty line still gives a record with its usual layout: a missing expression is listed as EXPR
// 0, and of two equal qualifiers the later one fills the slot. For two names, the first still
// takes up words 9 to 12, so slot 4 holds 9 and points to the second at word 13. The list runs in
// one state: i takes variable 0, hence 1 for a$.
TEST_F(Messages, ReportedWithTheirLayout) {
  const std::string n1 = num("1"), n2 = num("2");
  const std::vector<MessageCase> cases = {
      {"foo 1", "0", "Unrecognized command verb {FOO}   0 \n"},
      {"rmove 1 2 3", "RMOVE | " + n1 + " | " + n2, "Unexpected text on end of command {3}\n"},
      {"fill red", "FILL", "Unexpected text on end of command {RED}\n"},
      {"amove", "AMOVE | EXPR 0: | EXPR 0:",
       "Expecting x expression on end of line\nZero length expression\n"
       "Expecting y expression on end of line\nZero length expression\n"},
      {"if 1 than", "IF | " + n1, "Expecting {THEN} found {THAN} 3 \n"},
      {"for i = 1 upto 2", "FOR | 0 | " + n1 + " | " + n2 + " | AREA 0", "Expecting {TO} found {UPTO} 5 \n"},
      {"plotter font", "PLOTTER", "Expecting {FONTS} found {FONT} 2 \n"},
      {"define mark m s", "DEFINE", "Expecting {MARKER} found {MARK} 2 \n"},
      {"goto 10", "GOTO", "Goto IS NOT implemented \n"},
      {"region", "REGION", "Region IS NOT implemented, complain to your local MP   \n"},
      {"until", "UNTIL", "Until IS NOT implemented, complain to your local MP  \n"},
      {"while", "WHILE", "While IS NOT implemented, complain to your local MP   \n"},
      {"end", "END | AREA 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "Type of END missing, e.g. end if, end sub\n"},
      {"begin sub", "BEGIN | 7", "Not a valid begin option\n"},
      {"box 1 2 just cc just tc", "BOX | " + n1 + " | " + n2 + " | AREA 18 0 0 0 0 0 0 0",
       "Duplicate or illegal combination of qualifiers \n"},
      {"box 1 2 fill red nobox wibble", "BOX | " + n1 + " | " + n2 + " | AREA 0 1 6 0 0 0 0 0 | " + cst(0x01FF0000),
       "Found {WIBBLE} (7) expecting one of: \n\t\tJUSTIFY \n\t\tJUST \n\t\tNOSTROKE \n\t\tNOBORDER \n"
       "\t\tNOBOX \n\t\tFILL \n\t\tNAME \n\t\tALPHA \n"},
      {"aline 1 2 arrow up", "ALINE | " + n1 + " | " + n2 + " | AREA 0",
       "Found {UP} expecting one of: \n\t\tSTART, END, BOTH, \n"},
      {"join a => b", "JOIN | EXPR 2: STR \"A\" | 0 | EXPR 2: STR \"B\" | AREA 0 0",
       "Found {=>} expecting one of: \n\t\t->, <-, <->, \n\t\t-, -|, |-, \n\t\t-|-, |-|, \n"},
      {"set wobble hei 2", "SET | 500 | 501 | " + n2,
       "Found {WOBBLE} expecting one of: \n\t\tHEI, FONT, JUSTIFY, \n\t\tJUST, COLOR, DASHLEN, \n"
       "\t\tLDIST, DASH, LSTYLE, \n\t\tLWIDTH, JOIN, CAP, \n\t\tFONTLWIDTH, MINUS, SEED, \n\t\tALPHA, \n"},
      {"define marker m", "DEFINE", "Expecting {subroutine name} found {} 4 \n"},
      {"a$ = 3", "Assignment | 1 | " + num("3"), "Expecting string {3} \n"},
      {"=3", "0", "Unrecognized command verb {=3}   0 \n"},
      {"box 1 2 name a name b", "BOX | " + n1 + " | " + n2 + " | AREA 0 0 0 9 0 0 0 0 | EXPR 2: STR \"A\" | EXPR 2: STR \"B\"",
       "Duplicate or illegal combination of qualifiers 5 0x5 \n"},
      {"marker nothing", "MARKER | " + cst(0) + " | 0", "Invalid marker name {NOTHING} \n"},
      {"@nosuch 1", "CALL | EXPR 0:", "Expression contained unquoted string\nAborting expression parsing. \n"},
  };
  for (const MessageCase &c : cases) {
    out.clear();
    // Must be made before line() is called, which raises stored by one before it compiles.
    std::string prefix = std::to_string(stored + 1) + ": ";
    std::string want;
    // Puts the prefix before each line of the expected text, as msg_printf does for its output.
    // Every text in the list must end in a newline: if find met none, nl + 1 would wrap round to 0
    // and the loop would start again from the front.
    for (size_t from = 0; from < c.messages.size();) {
      size_t nl = c.messages.find('\n', from);
      want += prefix + c.messages.substr(from, nl + 1 - from);
      from = nl + 1;
    }
    EXPECT_EQ(line(c.line), c.listing) << c.line;
    EXPECT_EQ(out, want) << c.line;
  }
}

// The record is still made, with type 0. The names are listed three to a line, and each line of
// the list has the prefix too.
TEST_F(Messages, BeginWithAnUnknownTypeListsThreeNamesALine) {
  EXPECT_EQ(line("begin wobble"), "BEGIN | 0");
  EXPECT_EQ(out, "1: Found {WOBBLE} expecting one of: \n"
                 "1: \t\tPATH, BOX, SCALE, \n"
                 "1: \t\tROTATE, ROT, TRANSLATE, \n"
                 "1: \t\tTRAN, IF, SUB, \n"
                 "1: \t\tNAME, TEXT, GRAPH, \n"
                 "1: \t\tXAXIS, YAXIS, X2AXIS, \n"
                 "1: \t\tY2AXIS, CURVE, KEY, \n"
                 "1: \t\tORIGIN, TABLE, CLIP, \n"
                 "1: \t\tSURFACE, PANELS, \n");
}

TEST_F(Messages, DebugBitListsTokensAndRecord) {
  compile_keep_listing(false); // the debug bit alone asks for the listing
  zat_debug = 8;
  line("amove 1 2");
  // Switched off at once, since the fixture clears the debug bits only in its set-up and its
  // closing calls would still run with them.
  zat_debug = 0;
  EXPECT_EQ(out, "1: {AMOVE}5 {1}1 {2}1 \n1: AMOVE | EXPR 3: NUM 1 | EXPR 3: NUM 2\n");
}

// The 250 numbers form 125 pairs, each a marker word and two number items of 2 + 3 words. With the
// verb in front and the end mark behind, that is 1 + 125 * 11 + 1 = 1377 words, all of which must
// be there.
TEST_F(Messages, LongLinesNeverOverflowTheRecord) {
  std::string text = "curve";
  for (int i = 0; i < 250; i++) text += " " + std::to_string(i);
  line(text);
  EXPECT_EQ(out, "");
  EXPECT_EQ(rec.size(), 1 + 125 * (1 + 5 + 5) + 1u);
  EXPECT_EQ(rec.back(), curve_end);
}

} // namespace
