// The records of the layer, linetype, text style and application tables.
#pragma once

#include <string>
#include <vector>

#include "platform/cad/cm_color.h"
#include "platform/cad/db_symbol_table.h"

// A layer keeps its colour index, on/off state, plot switch and linetype in fields of its own, but
// frozen and locked live in the base record's flags, so those two change whenever the flags do.
class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
    DERO_RX_DECLARE_MEMBERS(AcDbLayerTableRecord)

public:
    AcDbLayerTableRecord() = default;

    AcCmColor color() const;
    Acad::ErrorStatus setColor(const AcCmColor& color);
#ifdef DERO_HOST_EXTRAS
    Adesk::UInt16 colorIndex() const { return color_; }
#endif
    // Off and frozen layers hide their entities; a locked layer's entities cannot be edited.
    bool isOff() const { return off_; }
    Acad::ErrorStatus setIsOff(bool off);
    // Frozen is the flag value 1 and locked the value 4; the two bits are tested independently, so
    // a layer can be both.
    bool isFrozen() const { return (flags() & 1) != 0; }
    Acad::ErrorStatus setIsFrozen(bool frozen);
    bool isLocked() const { return (flags() & 4) != 0; }
    Acad::ErrorStatus setIsLocked(bool locked);
    bool isPlottable() const { return plottable_; }
    Acad::ErrorStatus setIsPlottable(bool plottable);
    // Null means the database's "Continuous".
    AcDbObjectId linetypeObjectId() const { return linetype_; }
    Acad::ErrorStatus setLinetypeObjectId(AcDbObjectId linetype);

    void dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(const AcDbDxfFiler* filer) override;

private:
    void keepOtherGroups(const AcDbDxfFiler& filer);

    // The raw index colorIndex() returns; color() builds its AcCmColor from the record.
    Adesk::UInt16 color_ = 7;
    bool off_ = false;
    bool plottable_ = true;
    AcDbObjectId linetype_;
    // The layer's other groups a file gave it (true colour, lineweight, plot style, material...),
    // written back as read.
    platform::cad::DxfTagList kept_;
};

class AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
    DERO_RX_DECLARE_MEMBERS(AcDbLinetypeTableRecord)

public:
    AcDbLinetypeTableRecord() = default;

    // The pointer is into comments_ and stops being valid once setComments or setAsciiDescription
    // changes the text.
    const char* commentsConst() const { return comments_.c_str(); }
    Acad::ErrorStatus setComments(const char* comments);
    // Another name for setComments: both write the same comments_ text.
    Acad::ErrorStatus setAsciiDescription(const char* text) { return setComments(text); }
    double patternLength() const;
    int numDashes() const { return static_cast<int>(dashes_.size()); }
    // index runs from 0 to numDashes() - 1, one entry of dashes_ per dash.
    double dashLengthAt(int index) const;
    Acad::ErrorStatus setNumDashes(int count);
    Acad::ErrorStatus setDashLengthAt(int index, double length);

    void dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(const AcDbDxfFiler* filer) override;

private:
    std::string comments_;
    // One length per dash, in pattern order; numDashes() is its size.
    std::vector<double> dashes_;
};

class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
    DERO_RX_DECLARE_MEMBERS(AcDbTextStyleTableRecord)

public:
    AcDbTextStyleTableRecord() = default;

#ifdef DERO_HOST_EXTRAS
    // Points into fileName_, so it lasts only until setFileName changes the name.
    const char* fileNameConst() const { return fileName_.c_str(); }
#endif
    Acad::ErrorStatus fileName(const char*& name) const;
    Acad::ErrorStatus setFileName(const char* name);
#ifdef DERO_HOST_EXTRAS
    const char* bigFontFileNameConst() const { return bigFont_.c_str(); }
#endif
    Acad::ErrorStatus setBigFontFileName(const char* name);
    double textSize() const { return textSize_; }
    Acad::ErrorStatus setTextSize(double size);
    double xScale() const { return xScale_; }
    Acad::ErrorStatus setXScale(double scale);
    double obliquingAngle() const { return oblique_; }
    Acad::ErrorStatus setObliquingAngle(double angle);
    double priorSize() const { return priorSize_; }
    Acad::ErrorStatus setPriorSize(double size);
    // The Windows font of the style (typeface, bold, italic, character set, pitch and family).
    Acad::ErrorStatus setFont(const char* typeface, bool bold, bool italic, int charset, int pitchAndFamily);
    // Reads back the five font values that setFont stores together in typeface_, bold_, italic_,
    // charset_ and pitchAndFamily_.
    Acad::ErrorStatus font(char*& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
#ifdef DERO_HOST_EXTRAS
    const char* typefaceConst() const { return typeface_.c_str(); }
#endif

    void dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(const AcDbDxfFiler* filer) override;

private:
    std::string fileName_;
    std::string bigFont_;
    // typeface_ to pitchAndFamily_ are the Windows font; fileName_ and bigFont_ name the style's
    // font files.
    std::string typeface_;
    bool bold_ = false;
    bool italic_ = false;
    int charset_ = 0;
    int pitchAndFamily_ = 0;
    // A new style starts with text size 0, width factor 1, no obliquing and a prior size of 2.5.
    double textSize_ = 0;
    double xScale_ = 1.0;
    double oblique_ = 0;
    double priorSize_ = 2.5;
};

// Adds no data to the base record: an application table entry here is its name and flags alone.
class AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
    DERO_RX_DECLARE_MEMBERS(AcDbRegAppTableRecord)

public:
    AcDbRegAppTableRecord() = default;
};
