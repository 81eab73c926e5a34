// The value sources of the attribute templates' fields, shared by the table export and the import.
#pragma once

namespace gisexchange {

// Where a template field's value comes from: the number in the field's second column (its last
// digit is also the field's type). The export writes the value from there, the import keeps it
// there; in the export a number not listed here, other than 301 to 399 ending in 3, gives no value.
enum class FieldSource : int {
    kItemText = 0,   // the first text item of the field's application
    kItemShort = 1,  // its first short integer
    kItemLong = 2,   // its first long integer
    kItemReal = 3,   // its first real
    kItemDate = 4,   // its first text, a date "yyyymmdd" written "yyyy-mm-dd"
    kItemKind5 = 5,  // 5 to 9: the first item of a kind the data has none of: no value
    kItemKind6 = 6,
    kItemKind7 = 7,
    kItemKind8 = 8,
    kItemKind9 = 9,
    kFeatureId = 12,            // the feature's number in the export
    kElevation = 13,            // a block's insertion elevation, else the curve's elevation
    kTextString = 20,           // a text's string
    kRotation = 23,             // the rotation angle (group 50)
    kTextStyle = 30,            // the text style's name (group 7)
    kTextHeight = 33,           // the text height (group 40)
    kPointY = 43,               // y of a block's insertion point or a circle's centre
    kPointX = 53,               // x of the same point
    kArea = 63,                 // the curve's area
    kLength = 73,               // the curve's length
    kTextWidth = 83,            // text height times width factor
    kFloors = 91,               // the floors of a building (second code item, 1 without one)
    kMapgisCode = 100,          // the MapGIS code of the feature code, from the code index
    kSecondCodeItem = 120,      // the second item of the feature data, as text
    kLegendNumber = 130,        // the exchange row's number in the legend
    kRemark = 140,              // the exchange row's remark
    kExchangeMapgisCode = 150,  // the exchange row's MapGIS code
    kParcelNumber = 200,        // a parcel's district code and number; other features' numbers
    kFourthCodeItem = 220,      // the fourth item of the feature data, as text
    kSegmentLength = 223,       // the length of the boundary segment being written
    kCoverageRatio = 233,       // the parcel's building coverage ratio
    kFloorAreaRatio = 243,      // the parcel's floor-area ratio
    kFloorArea = 263,           // area times floors
    kZero = 300,                // "0"
    kFourHundred = 301,         // "400"
    kWholeElevation = 302,      // the curve's elevation, without decimals
    kArcSide = 310,             // "2" or "1" from the end angle of an arc (group 51), else "0"
    kFlagF = 320,               // "F"
    kLandUse = 330,             // the land use of the feature's land class ("TBL_TDYT")
    kElevationOrDefault = 403,  // the curve's elevation, 12.5 without one
};

}  // namespace gisexchange
