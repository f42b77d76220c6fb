// Every fixed text that NAVLOG prints, as the Shift-JIS (code page 932) bytes
// that it emits. The sources stay UTF-8: each Japanese run is written as
// escapes, two bytes a character, with its readable text beside it, and
// tests/texts_test.cpp decodes every one of them to prove the bytes.
//
// Hex escapes are greedy, so every run of escapes stands in a literal of its
// own; several characters (表 is 0x95 0x5C) end in the byte of a backslash.
#pragma once

namespace navlog {

// Title line of the banner.
inline constexpr char BANNER_TITLE[] = "\n"
                                       "\x81\x79"  // 【
                                       "carrozzeria DVD carnavigation "
                                       "\x8B\x4F\x90\xD5\x95\x5C\x8E\xA6"  // 軌跡表示
                                       "\x83\x76\x83\x8D\x83\x4F\x83\x89"  // プログラ
                                       "\x83\x80\x81\x7A"                  // ム】
                                       "\n";

// Last usage line: the track file name, extension required.
inline constexpr char USAGE_ARGUMENT[] = "[filename] "
                                         "\x8B\x4F\x90\xD5\x83\x74\x83\x40"  // 軌跡ファ
                                         "\x83\x43\x83\x8B\x96\xBC\x81\x69"  // イル名（
                                         "\x8A\x67\x92\xA3\x8E\x71\x95\x4B"  // 拡張子必
                                         "\x97\x76\x81\x6A"                  // 要）
                                         "\n";

// The option is not valid.
inline constexpr char INVALID_OPTION[] = "\x83\x49\x83\x76\x83\x56\x83\x87"  // オプショ
                                         "\x83\x93\x82\xAA\x95\x73\x90\xB3"  // ンが不正
                                         "\x82\xC5\x82\xB7"                  // です
                                         "\n\a";

// No file has been given; said for every open failure.
inline constexpr char OPEN_FAILURE[] = "\x83\x74\x83\x40\x83\x43\x83\x8B"  // ファイル
                                       "\x82\xAA\x8E\x77\x92\xE8\x82\xB3"  // が指定さ
                                       "\x82\xEA\x82\xC4\x82\xA2\x82\xDC"  // れていま
                                       "\x82\xB9\x82\xF1"                  // せん
                                       "\n\a";

// Names the track file below the banner.
inline constexpr char FILE_NAME_LINE[] = "\n"
                                         "\x8B\x4F\x90\xD5\x83\x74\x83\x40"  // 軌跡ファ
                                         "\x83\x43\x83\x8B"                  // イル
                                         " ----- %-30s\n";

// The file does not begin with the signature.
inline constexpr char SIGNATURE_MISMATCH[] = "\n"
                                             "\x8B\x4F\x90\xD5\x83\x66\x81\x5B"  // 軌跡デー
                                             "\x83\x5E\x83\x74\x83\x40\x83\x43"  // タファイ
                                             "\x83\x8B\x82\xCC\x83\x77\x83\x62"  // ルのヘッ
                                             "\x83\x5F\x82\xAA\x88\xE1\x82\xA2"  // ダが違い
                                             "\x82\xDC\x82\xB7"                  // ます
                                             "\b\n\n";

// Heading of the header section.
inline constexpr char HEADER_HEADING[] = "\n====="
                                         "\x83\x74\x83\x40\x83\x43\x83\x8B"  // ファイル
                                         "\x83\x77\x83\x62\x83\x5F\x8F\xEE"  // ヘッダ情
                                         "\x95\xF1"                          // 報
                                         "=================\n";

// Recording date and time, the BCD bytes shown as hex.
inline constexpr char DATE_LINE[] = "\x83\x66\x81\x5B\x83\x5E\x93\xFA"  // データ日
                                    "\x8E\x9E"                          // 時
                                    "  %02x%02x"
                                    "\x94\x4E"  // 年
                                    "%02x"
                                    "\x8C\x8E"  // 月
                                    "%02x"
                                    "\x93\xFA\x81\x40"  // 日　
                                    "%02x"
                                    "\x8E\x9E"  // 時
                                    "%02x"
                                    "\x95\xAA"  // 分
                                    "%02x"
                                    "\x95\x62"  // 秒
                                    "\n";

// Data name and number of points.
inline constexpr char NAME_COUNT_LINES[] = "\x83\x66\x81\x5B\x83\x5E\x96\xBC"  // データ名
                                           "\x8F\xCC"                          // 称
                                           "  %-20s\n"
                                           "\x8B\x4F\x81\x40\x90\xD5\x81\x40"  // 軌　跡　
                                           "\x90\x94"                          // 数
                                           "  %4d\n";

// The messages on standard error. Standard error is read on the terminal,
// not kept with the report, so each is also given in UTF-8 and in ASCII,
// for the locale's encoding.
struct Message {
    const char *cp932;
    const char *utf8;
    const char *ascii;
};

// Standard output could not be written.
inline constexpr char WRITE_ERROR[] = "NAVLOG: "
                                      "\x88\xEA\x97\x97\x82\xF0\x8F\x91"  // 一覧を書
                                      "\x82\xAB\x8D\x9E\x82\xDF\x82\xDC"  // き込めま
                                      "\x82\xB9\x82\xF1\x81\x69\x83\x66"  // せん（デ
                                      "\x83\x42\x83\x58\x83\x4E\x82\xAA"  // ィスクが
                                      "\x82\xA2\x82\xC1\x82\xCF\x82\xA2"  // いっぱい
                                      "\x82\xA9\x81\x41\x8F\x91\x82\xAB"  // か、書き
                                      "\x8D\x9E\x82\xDD\x90\xE6\x82\xAA"  // 込み先が
                                      "\x95\xC2\x82\xB6\x82\xC4\x82\xA2"  // 閉じてい
                                      "\x82\xDC\x82\xB7\x81\x6A"          // ます）
                                      "\n";
inline constexpr char WRITE_ERROR_UTF8[] =
    "NAVLOG: 一覧を書き込めません（ディスクがいっぱいか、書き込み先が閉じています）\n";
inline constexpr char WRITE_ERROR_ASCII[] =
    "NAVLOG: cannot write the listing (a full disk, or its output closed)\n";
inline constexpr Message WRITE_FAILED{WRITE_ERROR, WRITE_ERROR_UTF8, WRITE_ERROR_ASCII};

// The track file could not be read (not its end: a failing disk or disc).
inline constexpr char READ_ERROR[] = "NAVLOG: "
                                     "\x8B\x4F\x90\xD5\x83\x74\x83\x40"  // 軌跡ファ
                                     "\x83\x43\x83\x8B\x82\xF0\x93\xC7"  // イルを読
                                     "\x82\xDF\x82\xDC\x82\xB9\x82\xF1"  // めません
                                     "\x81\x69\x83\x66\x83\x42\x83\x58"  // （ディス
                                     "\x83\x4E\x82\xC9\x8F\x9D\x82\xE2"  // クに傷や
                                     "\x89\x98\x82\xEA\x82\xAA\x82\xC8"  // 汚れがな
                                     "\x82\xA2\x82\xA9\x8A\x6D\x82\xA9"  // いか確か
                                     "\x82\xDF\x82\xC4\x82\xAD\x82\xBE"  // めてくだ
                                     "\x82\xB3\x82\xA2\x81\x6A"          // さい）
                                     "\n";
inline constexpr char READ_ERROR_UTF8[] =
    "NAVLOG: 軌跡ファイルを読めません（ディスクに傷や汚れがないか確かめてください）\n";
inline constexpr char READ_ERROR_ASCII[] =
    "NAVLOG: cannot read the track file (check the disc for scratches or dirt)\n";
inline constexpr Message READ_FAILED{READ_ERROR, READ_ERROR_UTF8, READ_ERROR_ASCII};

}  // namespace navlog
