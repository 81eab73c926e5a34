// What a drawing file held that the host keeps without using it, to be written back as read: the
// header variables the host does not define and the sections it does not read (ACDSDATA, which
// holds the bodies of R2013 solids and regions, and any other), as ezdxf keeps them.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/cad/db_object_id.h"

namespace platform::cad {

struct DxfKeptGroup {
    int code = 0;
    // Text in GBK; a number or handle as the file wrote it.
    std::string value;
    // The object a handle of an ACDSDATA record names: the record follows it (its handle written
    // as it is then, the record left out once the object is erased).
    AcDbObjectId id;
};

struct DxfKeptPart {
    std::string name;  // "$INSUNITS"; "ACDSDATA"
    std::vector<DxfKeptGroup> groups;
};

struct DxfKeptParts {
    std::string version;  // $ACADVER as read
    std::vector<DxfKeptPart> header;
    std::vector<DxfKeptPart> sections;
    // The drawing variables of the host the file held: written even at their initial value.
    std::set<std::string> variables;
};

}  // namespace platform::cad
