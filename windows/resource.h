#pragma once
// Identifiers of the resources in ZarnekStyle.rc.

#define IDS_DESCRIPTION 1  // the name Windows lists for a screen saver
#define IDI_PROGRAM 100
#define IDR_ATLAS_NORMAL 101
#define IDR_ATLAS_HILIGHT 102
#define IDR_DIALOG_FONT 103  // the dialog's font where the system has no Japanese UI face
#define IDR_GLYPH_FONT_LATIN 104  // glyphs larger than the atlases' cells: DejaVu Sans Condensed Bold, cut
#define IDR_GLYPH_FONT_KANA 105   // and IPAGothic, cut
