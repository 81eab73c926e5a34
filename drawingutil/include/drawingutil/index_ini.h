// The code index of the plug-ins ("index.ini", Geoport's "cvtIndex.ini"): a line per feature code,
// six fields between commas, up to a line that begins "END" in any case. Each plug-in fits the
// fields to its own record; this is the reading they share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drawingutil {

// What a field skips before it and ends at besides a comma: blanks, and for Geoport tabs too.
enum class IndexBlanks { kSpaces, kSpacesAndTabs };

// One record line. The second and fourth columns hold different things in the toolkit's and in
// Geoport's index, so each reader names them in its own record.
struct IndexLine {
    std::string code;          // the drawing's feature code
    std::string column2;       // the feature's name, or in Geoport's index its symbol or line type
    std::string numberText;    // all of the line after the second comma: each reader reads its number
    std::string column4;       // the feature's layer, or in Geoport's index its name
    std::string mapgisCode;    // the feature's code in MapGIS
    std::string featureClass;  // its class, the name of its exchange table
};

// True for a line whose first three characters are "END" in any letter case ("end of table" too).
bool IsIndexEndLine(std::string_view line);

// The record lines of the index up to its end line: the lines of at least five commas, whole
// (a reader cuts or refuses what does not fit its record). A field starts after its comma (the
// first at the line's start), skips the blanks before it and runs to the next comma or blank.
std::vector<IndexLine> ReadIndexLines(const std::vector<std::string>& lines, IndexBlanks blanks);

}  // namespace drawingutil
