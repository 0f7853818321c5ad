// The locale's character sets and code page 437: each 8-bit set's bytes
// from 128 on as Unicode code points, and the way through them. Bytes 0 to
// 127 are ASCII in every set.
#include "platform/charsets.h"

#include "platform/cp437.h"

// Code page 850, the DOS code page of Western Europe, eight to a row as on
// its chart: code page 437's letters, with accented capitals and signs in
// place of most of its box pieces and Greek letters.
static const uint16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80 Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88 ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90 É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98 ÿ Ö Ü ø £ Ø × ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0 á í ó ú ñ Ñ ª º
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8 ¿ ® ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0 ░ ▒ ▓ │ ┤ Á Â À
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8 © ╣ ║ ╗ ╝ ¢ ¥ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0 └ ┴ ┬ ├ ─ ┼ ã Ã
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8 ╚ ╔ ╩ ╦ ╠ ═ ╬ ¤
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0 ð Ð Ê Ë È ı Í Î
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8 Ï ┘ ┌ █ ▄ ¦ Ì ▀
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0 Ó ß Ô Ò õ Õ µ þ
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8 Þ Ú Û Ù ý Ý ¯ ´
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0 SHY ± ‗ ¾ ¶ § ÷ ¸
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8 ° ¨ · ¹ ³ ² ■ NBSP
};

// ISO-8859-1 is the first 256 code points themselves (128 to 159 the C1
// controls); ISO-8859-15 differs from it in these eight bytes.
struct Latin9Change {
  uint8_t byte;
  uint16_t point;
};
static const Latin9Change kLatin9[8] = {
    {0xA4, 0x20AC},  // € in place of ¤
    {0xA6, 0x0160},  // Š in place of ¦
    {0xA8, 0x0161},  // š in place of ¨
    {0xB4, 0x017D},  // Ž in place of ´
    {0xB8, 0x017E},  // ž in place of ¸
    {0xBC, 0x0152},  // Œ in place of ¼
    {0xBD, 0x0153},  // œ in place of ½
    {0xBE, 0x0178},  // Ÿ in place of ¾
};

int32_t SetUnicode(Charset set, uint8_t b) {
  if (b < 128) return b;
  switch (set) {
    case kSetLatin9:
      for (const Latin9Change& c : kLatin9)
        if (c.byte == b) return c.point;
      return b;
    case kSetLatin1: return b;
    case kSetCp437: return Cp437Unicode[b];
    case kSetCp850: return kCp850[b - 128];
    default: return -1;  // ASCII, and UTF-8 has no single bytes above 127
  }
}

// The byte of the 8-bit set for the code point, or -1.
static int SetByte(Charset set, uint32_t point) {
  if (point < 128) return static_cast<int>(point);
  for (int b = 128; b < 256; b++)
    if (SetUnicode(set, static_cast<uint8_t>(b)) == static_cast<int32_t>(point)) return b;
  return -1;
}

int SetToCp437(Charset set, const uint8_t* in, int n, uint8_t* out, int cap, int* used,
               bool partialOk, bool* exact) {
  if (set == kSetUtf8) return Utf8ToCp437(in, n, out, cap, used, partialOk, exact);
  int k = 0;
  for (; k < n && k < cap; k++) {
    const int32_t point = SetUnicode(set, in[k]);
    const int b = point < 0 ? -1 : Cp437FromUnicode(static_cast<uint32_t>(point));
    if (b < 0 && exact != nullptr) *exact = false;
    out[k] = b < 0 ? '?' : static_cast<uint8_t>(b);
  }
  *used = k;
  return k;
}

int Cp437ToSet(Charset set, const uint8_t* in, int n, uint8_t* out, bool glyphs) {
  if (set == kSetUtf8) return Cp437ToUtf8(in, n, out, glyphs);
  for (int i = 0; i < n; i++) {
    const int b = SetByte(set, glyphs ? Cp437Glyph(in[i]) : Cp437Unicode[in[i]]);
    out[i] = b < 0 ? '?' : static_cast<uint8_t>(b);
  }
  return n;
}

// The names each set goes by, letters and digits only, in lower case: the
// C library compares them so ("ISO-8859-1", "iso88591" and "ISO_8859-1" are
// one name).
struct SetName {
  const char* name;
  Charset set;
};
static const SetName kSetNames[] = {
    {"utf8", kSetUtf8},          {"iso88591", kSetLatin1},  {"latin1", kSetLatin1},
    {"l1", kSetLatin1},          {"iso885915", kSetLatin9}, {"latin9", kSetLatin9},
    {"ibm437", kSetCp437},       {"cp437", kSetCp437},      {"437", kSetCp437},
    {"ibm850", kSetCp850},       {"cp850", kSetCp850},      {"850", kSetCp850},
};

static bool Same(const char* a, const char* b) {
  for (; *a != 0 && *a == *b; a++, b++) {
  }
  return *a == *b;
}

// The names of locales without a set of their own, as glibc defines them
// (its list of supported locales), each followed by a blank: the set each
// name stands for there. A name in none of the three lists is either one
// glibc gives a set not known here (ru_RU ISO-8859-5, el_GR ISO-8859-7,
// ja_JP EUC-JP, pl_PL ISO-8859-2, ...) or no locale at all: ASCII.
static const char kLatin1Names[] =
    "aa_DJ af_ZA br_FR ca_ES da_DK de_AT de_BE de_CH de_DE de_IT de_LU "
    "en_AU en_BW en_CA en_DK en_GB en_HK en_IE en_NZ en_PH en_SG en_US "
    "en_ZA en_ZW es_AR es_BO es_CL es_CO es_CR es_DO es_EC es_ES es_GT "
    "es_HN es_MX es_NI es_PA es_PE es_PR es_PY es_SV es_US es_UY es_VE "
    "et_EE eu_ES eu_FR fi_FI fo_FO fr_BE fr_CA fr_CH fr_FR fr_LU ga_IE "
    "gl_ES gv_GB id_ID is_IS it_CH it_IT kl_GL kw_GB ms_MY nb_NO nl_BE "
    "nl_NL nn_NO oc_FR om_KE pt_BR pt_PT so_DJ so_KE so_SO sq_AL st_ZA "
    "sv_FI sv_SE tl_PH uz_UZ wa_BE xh_ZA zu_ZA ";
static const char kLatin9Names[] =
    "an_ES ast_ES br_FR@euro ca_AD ca_ES@euro ca_FR ca_IT de_AT@euro "
    "de_BE@euro de_DE@euro de_LU@euro en_IE@euro es_ES@euro eu_ES@euro "
    "eu_FR@euro fi_FI@euro fr_BE@euro fr_FR@euro fr_LU@euro ga_IE@euro "
    "gd_GB gl_ES@euro it_IT@euro mg_MG nl_BE@euro nl_NL@euro pt_PT@euro "
    "sv_FI@euro wa_BE@euro ";
static const char kUtf8Names[] =
    "aa_ER aa_ER@saaho aa_ET agr_PE ak_GH am_ET anp_IN ar_IN ar_SS ayc_PE "
    "az_AZ az_IR as_IN be_BY@latin bem_ZM ber_DZ ber_MA bho_IN bho_NP "
    "bi_VU bn_BD bn_IN bo_CN bo_IN brx_IN byn_ER ca_ES@valencia ce_RU "
    "chr_US ckb_IQ cmn_TW crh_UA csb_PL cv_RU doi_IN dsb_DE dv_MV dz_BT "
    "en_AG en_IL en_IN en_NG en_ZM eo es_CU fa_IR ff_SN fil_PH fur_IT "
    "fy_NL fy_DE gez_ER gez_ER@abegede gez_ET gez_ET@abegede gu_IN ha_NG "
    "hak_TW hi_IN hif_FJ hne_IN ht_HT hy_AM ia_FR ig_NG ik_CA iu_CA kab_DZ "
    "km_KH kn_IN kok_IN ks_IN ks_IN@devanagari ky_KG lb_LU li_BE li_NL "
    "lij_IT ln_CD lo_LA lzh_TW mag_IN mai_IN mai_NP mfe_MU mhr_RU miq_NI "
    "mjw_IN ml_IN mn_MN mni_IN mnw_MM mr_IN my_MM nan_TW nan_TW@latin "
    "nds_DE nds_NL ne_NP nhn_MX niu_NU niu_NZ nl_AW nr_ZA nso_ZA om_ET "
    "or_IN os_RU pa_IN pa_PK pap_AW pap_CW ps_AF quz_PE raj_IN rif_MA "
    "rw_RW sa_IN sah_RU sat_IN sc_IT sd_IN sd_IN@devanagari se_NO sgs_LT "
    "shn_MM shs_CA si_LK sid_ET sm_WS so_ET sq_MK sr_ME sr_RS sr_RS@latin "
    "ss_ZA sw_KE sw_TZ syr szl_PL ta_IN ta_LK te_IN the_NP ti_ER ti_ET "
    "tig_ER tk_TM tn_ZA to_TO tpi_PG ts_ZA tt_RU tt_RU@iqtelif ug_CN "
    "unm_US ur_IN ur_PK uz_UZ@cyrillic ve_ZA vi_VN wae_CH wal_ET wo_SN "
    "yo_NG yue_HK yuw_PG ";

// True when the list holds the name (n bytes) as one of its words.
static bool Listed(const char* list, const char* name, int n) {
  for (const char* s = list; *s != 0;) {
    int k = 0;
    while (k < n && s[k] == name[k]) k++;
    if (k == n && s[k] == ' ') return true;
    while (*s != ' ') s++;
    s++;
  }
  return false;
}

Charset LocaleCharset(const char* locale) {
  const char* dot = nullptr;
  const char* at = nullptr;
  for (const char* s = locale; *s != 0; s++) {
    if (*s == '.' && dot == nullptr && at == nullptr) dot = s;
    if (*s == '@' && at == nullptr) at = s;
  }
  if (dot == nullptr) {
    int n = 0;
    while (locale[n] != 0) n++;
    if (Listed(kLatin1Names, locale, n)) return kSetLatin1;
    if (Listed(kLatin9Names, locale, n)) return kSetLatin9;
    if (Listed(kUtf8Names, locale, n)) return kSetUtf8;
    return kSetAscii;
  }
  char name[16];
  int n = 0;
  for (const char* s = dot + 1; *s != 0 && *s != '@'; s++) {
    const char c = static_cast<char>(*s >= 'A' && *s <= 'Z' ? *s + 32 : *s);
    if ((c < 'a' || c > 'z') && (c < '0' || c > '9')) continue;
    if (n == 15) return kSetAscii;  // longer than any name known here
    name[n++] = c;
  }
  name[n] = 0;
  for (const SetName& s : kSetNames)
    if (Same(name, s.name)) return s.set;
  return kSetAscii;
}
