//{{NO_DEPENDENCIES}}
// Ids of the resources of Geoport (Geoport.rc).
//
#define IDC_POINT_LIST                  200
// The dialog's id; it shares 201 with the line list control below, and the test answers the dialog
// by this number.
#define IDD_FILE_LIST                   201
#define IDC_LINE_LIST                   201
#define IDC_AREA_LIST                   202
#define IDC_TABLE_LIST                  203
// Auto-match, clicked by the test before it reads the list.
#define IDC_AUTO_MATCH                  222
// The match controls run from 223 to 240: points to 227, lines from 228 to 235, areas from 236.
#define IDC_MATCH_POINT_SUBNO           223
#define IDC_MATCH_POINT_WIDTH           224
#define IDC_MATCH_POINT_HEIGHT          225
#define IDC_MATCH_POINT_COLOR           226
#define IDC_MATCH_POINT_LAYER           227
#define IDC_MATCH_LINE_TYPE             228
#define IDC_MATCH_LINE_AUXTYPE          229
#define IDC_MATCH_LINE_XSCALE           230
#define IDC_MATCH_LINE_YSCALE           231
#define IDC_MATCH_LINE_WIDTH            232
#define IDC_MATCH_LINE_COLOR            233
#define IDC_MATCH_LINE_AUXCOLOR         234
#define IDC_MATCH_LINE_LAYER            235
#define IDC_MATCH_AREA_FILLCOLOR        236
#define IDC_MATCH_AREA_PATHEIGHT        237
#define IDC_MATCH_AREA_PATWIDTH         238
#define IDC_MATCH_AREA_PATCOLOR         239
#define IDC_MATCH_AREA_LAYER            240
// Add Files, which asks for files through an open-file dialog.
#define IDC_ADD_FILES                   241
