// The help text: 23 lines of code page 437 (0x84 is ä, 0x94 is ö), each
// ended by CR LF. In the usage lines every command is padded to 31
// characters, so that every explanation begins in column 32.
#include "filter/help.h"

#include "version.h"

static constexpr char kNotice1[] = "LASU  -  kirjoitinsuodin HP:n laserkirjoittimille";
// A hex escape takes in every hex digit behind it, so a letter a to f, or a digit, after \x84
// needs a split literal; the n here ends it.
static constexpr char kNotice2[] = "Tekij\x84noikeus (C) Kehitystiimi 1990";
static constexpr char kNotice3[] = "Ohjelmaa saa k\x84ytt\x84\x84 ja kopioida vapaasti, kunhan t\x84m\x84";
static constexpr char kNotice4[] = "ilmoitus s\x84ilyy muuttamattomana.";
static constexpr char kNotice5[] = "Ohjelma toimitetaan sellaisenaan, ilman mit\x84\x84n takuuta.";
static constexpr char kNotice6[] = "Palaute ja virheilmoitukset: tiimi@example.invalid";
static constexpr char kVersionCaption[] = "LASU versio ";
// The three literals join at compile time, so LASU_VERSION must itself be a string literal.
static constexpr char kRelease[] = "V " LASU_VERSION "  7.3.1990";
static constexpr char kPurpose1[] =
    "T\x84m\x84 suodin muuntaa IBM ASCII -merkkikoodit HP:n laserkirjoittimien ";
static constexpr char kPurpose2[] = "ymm\x84rt\x84m\x84\x84n muotoon.";
static constexpr char kUsage[] = "K\x84ytt\x94:";
// 21 characters and 10 blanks make the 31 of the command column.
static constexpr char kToPrinter[] = "LASU <teksti.txt >prn          ";
static constexpr char kToPrinter1[] = "Tiedoston teksti.txt sis\x84lt\x94 ajetaan t\x84m\x84n";
static constexpr char kToPrinter2[] = "suotimen l\x84pi ja kohdistetaan saman tien ";
static constexpr char kToPrinter3[] = "kirjoittimelle.";
static constexpr char kToFile[] = "LASU <teksti.txt >o            ";
static constexpr char kToFile1[] = "Tiedoston sis\x84lt\x94 ajetaan suotimen l\x84pi";
static constexpr char kToFile2[] = "ja kohdistetaan tiedostoon o. T\x84m\x84n j\x84lkeen";
static constexpr char kToFile3[] = "tiedoston o voi tulostaa kirjoittimelle";
static constexpr char kToFile4[] = "DOS:in komennolla PRINT O .";
static constexpr char kAskHelp[] = "LASU ?                         ";
static constexpr char kAskHelp1[] = "Tulostaa t\x84m\x84n ohjetekstin.";
// Stands in the command column on continuation lines.
static constexpr char kIndent[] = "                               ";
static constexpr char kClosing[] = "Kehitystiimi toivottaa sinulle hyvi\x84 tulostushetki\x84.";

// sizeof counts the closing zero as well, hence the - 1; an escape such as \x84 counts as one
// character.
static_assert(sizeof kToPrinter - 1 == 31 && sizeof kToFile - 1 == 31);
static_assert(sizeof kAskHelp - 1 == 31 && sizeof kIndent - 1 == 31);
static_assert(sizeof kClosing - 1 == 52);
// Lines 10 and 15 end in a blank.
static_assert(kPurpose1[sizeof kPurpose1 - 2] == ' ' && kToPrinter2[sizeof kToPrinter2 - 2] == ' ');

// One write statement: the pieces, then the line end.
static void Line(TextStream& out, const char* text, const char* more = "") {
  // With more left out the second piece is empty, and an empty text as well leaves just the line
  // end: a blank line.
  PutText(out, text);
  PutText(out, more);
  EndLine(out);
}

void ShowHelp(TextStream& out) {
  // The calls stand in output order, one for each line. None checks for a failure: the caller
  // looks at out.result once, after the return.
  Line(out, kNotice1);
  Line(out, kNotice2);
  Line(out, kNotice3);
  Line(out, kNotice4);
  Line(out, kNotice5);
  Line(out, kNotice6);
  Line(out, "");
  Line(out, kVersionCaption, kRelease);
  Line(out, "");
  Line(out, kPurpose1);
  Line(out, kPurpose2);
  Line(out, "");
  Line(out, kUsage);
  Line(out, kToPrinter, kToPrinter1);
  Line(out, kIndent, kToPrinter2);
  Line(out, kIndent, kToPrinter3);
  Line(out, kToFile, kToFile1);
  // The widest line: 31 + 43 = 74 columns.
  Line(out, kIndent, kToFile2);
  Line(out, kIndent, kToFile3);
  Line(out, kIndent, kToFile4);
  Line(out, kAskHelp, kAskHelp1);
  Line(out, "");
  Line(out, kClosing);
  // Sends out what is still buffered, so that the caller's check of out.result covers the last
  // lines too; Lasu ends the program right after it.
  FlushStream(out);
}
