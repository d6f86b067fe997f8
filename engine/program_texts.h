#pragma once

#include <string_view>

// Every text the program shows, in one place: the piece glyphs, the words of
// the match display, the message box and the settings dialog. The built-in
// Japanese font holds only the characters of the texts in this file (the font
// build reads them from here), so a text written anywhere else may come out as
// empty boxes. The table sits with the engine, which every other part of the
// program may include and which itself includes nothing of theirs, because the
// glyph table is made of these texts.
//
// One text to a line, as `inline constexpr std::string_view kName = "...";`,
// in UTF-8 and without escapes: the font build takes each literal as it stands
// and stops at a line it cannot read.
namespace texts {

// The piece glyphs, entries of the glyph table (engine/glyph_table.h). Gote's
// glyphs are other characters read alike (強 kyō for 香 kyō), so that a glyph
// alone tells the side.
inline constexpr std::string_view kSenteLance = "香";
inline constexpr std::string_view kSenteKnight = "桂";
inline constexpr std::string_view kSenteSilver = "銀";
inline constexpr std::string_view kSenteGold = "金";
inline constexpr std::string_view kSenteKing = "王";
inline constexpr std::string_view kSenteBishop = "角";
inline constexpr std::string_view kSenteRook = "飛";
inline constexpr std::string_view kSentePawn = "歩";
inline constexpr std::string_view kGoteLance = "強";
inline constexpr std::string_view kGoteKnight = "系";
inline constexpr std::string_view kGoteSilver = "吟";
inline constexpr std::string_view kGoteGold = "緊";
inline constexpr std::string_view kGoteKing = "凹";
inline constexpr std::string_view kGoteBishop = "画";
inline constexpr std::string_view kGoteRook = "火";
inline constexpr std::string_view kGotePawn = "符";
inline constexpr std::string_view kSentePromotedLance = "き";
inline constexpr std::string_view kSentePromotedKnight = "け";
inline constexpr std::string_view kSentePromotedSilver = "ぎ";
inline constexpr std::string_view kSentePromotedBishop = "馬";
inline constexpr std::string_view kSentePromotedRook = "龍";
inline constexpr std::string_view kSentePromotedPawn = "と";
inline constexpr std::string_view kGotePromotedLance = "キ";
inline constexpr std::string_view kGotePromotedKnight = "ケ";
inline constexpr std::string_view kGotePromotedSilver = "ギ";
inline constexpr std::string_view kGotePromotedBishop = "午";
inline constexpr std::string_view kGotePromotedRook = "流";
inline constexpr std::string_view kGotePromotedPawn = "ト";
// Golds and kings never promote, so these never stand on the board or in a
// hand; they only give the glyph table's promoted rows an entry for every kind.
inline constexpr std::string_view kSentePromotedGold = "#%";
inline constexpr std::string_view kSentePromotedKing = "@@";
inline constexpr std::string_view kGotePromotedGold = "#1";
inline constexpr std::string_view kGotePromotedKing = "$2";

// The match display: the sides, the move number ("第 12 手"), the closing line
// ("以上 57 手を持ちまして") and the winner.
inline constexpr std::string_view kSente = "先手";
inline constexpr std::string_view kGote = "後手";
inline constexpr std::string_view kMoveNumberBefore = "第";
inline constexpr std::string_view kMoveNumberAfter = "手";
inline constexpr std::string_view kResultBefore = "以上";
inline constexpr std::string_view kResultAfter = "手を持ちまして";
inline constexpr std::string_view kSenteWins = "先手の勝ち";
inline constexpr std::string_view kGoteWins = "後手の勝ち";

// Start-up: the answer to the password switch, in a box titled with the
// program's name. It ends in plain ASCII "m(_ _)m", not in full-width forms.
inline constexpr std::string_view kProgramTitle = "Velmoraq";
inline constexpr std::string_view kPasswordMessage = "パスワードには対応していませんm(_ _)m";

// The settings dialog: its title, the notice (ending in the ideographic full
// stop), the credit line and the buttons' captions; the program's name is its
// heading.
inline constexpr std::string_view kSettingsTitle = "設定";
inline constexpr std::string_view kNoSettings = "設定はありません。";
inline constexpr std::string_view kCreditLine = "Ordavin";
inline constexpr std::string_view kOkCaption = "OK";
inline constexpr std::string_view kCancelCaption = "Cancel";

}  // namespace texts
