/*
 * Turns the command-line arguments into an Options value and supplies the usage text. Flags
 * without a value are set directly; every other name takes the next argument as its value and goes
 * to a path, the seed, the parcel count, one of three plain rates, or a fault rate looked up in
 * kRateOptions and stored through a pointer to member. An unknown name, a missing value or a value
 * out of range stops parsing with a message in error. A repeated option overwrites the earlier
 * value, and --out is demanded only after all arguments are read, unless help was asked for.
 */
#include "makedrawing/options.h"

#include <charconv>
#include <cmath>

namespace makedrawing {

namespace {

// The member pointer lets one loop store any fault rate without a branch per option.
struct RateOption {
    const char* name;
    double FaultRates::*rate;
};

// Each option name must be unique; the lookup below keeps the last match.
constexpr RateOption kRateOptions[] = {
    {"--open-houses", &FaultRates::openHouses},
    {"--overlapping-houses", &FaultRates::overlappingHouses},
    {"--overlapping-parcels", &FaultRates::overlappingParcels},
    {"--gaps", &FaultRates::gaps},
    {"--slivers", &FaultRates::slivers},
    {"--missing-labels", &FaultRates::missingLabels},
    {"--duplicate-labels", &FaultRates::duplicateLabels},
    {"--numbering-gaps", &FaultRates::numberingGaps},
    {"--doubled-vertices", &FaultRates::doubledVertices},
    {"--houses-across-boundaries", &FaultRates::housesAcrossBoundaries},
    {"--overlapping-patches", &FaultRates::overlappingPatches},
    {"--island-patches", &FaultRates::islandPatches},
    {"--extra-vertices", &FaultRates::extraVertices},
    {"--uncoded", &FaultRates::uncoded},
    {"--unknown-codes", &FaultRates::unknownCodes},
    {"--tiny-areas", &FaultRates::tinyAreas},
    {"--empty-fields", &FaultRates::emptyFields},
    {"--missing-notes", &FaultRates::missingNotes},
    {"--doubled-points", &FaultRates::doubledPoints},
    {"--bare-vertices", &FaultRates::bareVertices},
};

// Works for integers and doubles alike through std::from_chars, which takes no leading blank or
// "+"; requiring the whole text to be used rejects "12x", and an unsigned target rejects "-1".
template <typename T>
bool ParseWhole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Empty text counts as a failure however from_chars reports it.
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// A string literal with static storage, so callers print it without any ownership to handle.
const char* Usage() {
    return "usage: makedrawing --out FILE.dxf [--report FILE.json] [--seed N] [--parcels N]\n"
           "                   [--codes index.ini] [--traps] [--straight-sides]\n"
           "                   [--category-features] [--parcel-groups] [--elevation-points]\n"
           "                   [--courtyards] [--attributes] [--enclosed-parcels] [fault rates...]\n"
           "  --parcels N          number of parcels, 1 to 100000 (default 24)\n"
           "  --seed N             random seed, an unsigned integer (default 1)\n"
           "  --codes FILE         code table whose class \"FW\" codes the houses take\n"
           "                       (default samples/support/index.ini)\n"
           "  --lightweight-parcels R  the chance, from 0 to 1, that a parcel is a lightweight\n"
           "                       polyline rather than an old-style one (default 0)\n"
           "  --boundary-houses R  the chance that a parcel's houses give way to one house with a\n"
           "                       side on a straight side of the parcel (default 0)\n"
           "  --line-points R      the chance that a straight parcel side carries a point on \"GD\"\n"
           "                       (default 0)\n"
           "  --traps              open polylines on the house layer that are no houses (other\n"
           "                       classes, an unknown code, no code), and the first open house\n"
           "                       drawn back to its first point\n"
           "  --straight-sides     street sides without arcs or bends\n"
           "  --category-features  roads, ditches, ownership lines, district boundary lines, break\n"
           "                       points and scattered symbols, as the export by category takes them\n"
           "  --parcel-groups      each parcel in a group with its boundary points and their labels\n"
           "  fault rates, each from 0 to 1 (default 0):\n"
           "  --open-houses R --overlapping-houses R --overlapping-parcels R --gaps R --slivers R\n"
           "  --missing-labels R --duplicate-labels R --numbering-gaps R --doubled-vertices R\n"
           "  --houses-across-boundaries R  a house moved over the east or west side of its parcel\n"
           "  --overlapping-patches R  per block, a patch over the block's patch and past its side\n"
           "  --island-patches R   per block, a patch inside the block's patch; half of them touch\n"
           "                       its side\n"
           "  --extra-vertices R   a vertex in the middle of a side a parcel shares, which the\n"
           "                       neighbour lacks\n"
           "  --uncoded R          per parcel, a line without a code\n"
           "  --unknown-codes R    per parcel, outlines with unknown six- and five-character codes\n"
           "  --tiny-areas R       per parcel, a house outline of almost no area\n"
           "  --elevation-points   elevation points with their height in some parcels\n"
           "  --courtyards         courtyards inside some houses\n"

           "  --attributes         what a surveyor enters (owners, marker and line kinds), parcels\n"
           "                       and houses grouped with their notes, a note per boundary line\n"
           "  --enclosed-parcels   parcels inside some parcels, with their ring number \"HH\"\n"
           "  --empty-fields R     with --attributes, a parcel without owner, a point without marker\n"
           "  --missing-notes R    with --attributes, a parcel lacking one of its notes\n"
           "  --doubled-points R   a second boundary point on a boundary point\n"
           "  --bare-vertices R    a parcel vertex in the middle of a straight side, without a point\n";
}

// Example: "--seed 7 --out a.dxf" reads "--seed", takes "7" by advancing i to 1, then the loop's
// increment moves on to "--out" at 2.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--traps") {
            options.traps = true;
            continue;
        }
        if (name == "--straight-sides") {
            options.straightSides = true;
            continue;
        }
        if (name == "--category-features") {
            options.categoryFeatures = true;
            continue;
        }
        if (name == "--parcel-groups") {
            options.parcelGroups = true;
            continue;
        }
        if (name == "--elevation-points") {
            options.elevationPoints = true;
            continue;
        }
        if (name == "--courtyards") {
            options.courtyards = true;
            continue;
        }
        if (name == "--attributes") {
            options.attributes = true;
            continue;
        }
        if (name == "--enclosed-parcels") {
            options.enclosedParcels = true;
            continue;
        }
        // A name left as the last argument: "--gaps" is reported as needing a value, "x" as not
        // known; a non-dash name followed by another argument reaches the lookup below and is
        // reported there.
        if (i + 1 >= args.size()) {
            error = "option " + name + (name.rfind("--", 0) == 0 ? " needs a value" : " is not known");
            return false;
        }
        // The value is taken whatever it looks like, so "--out --seed" sets the output to
        // "--seed".
        const std::string& value = args[++i];
        if (name == "--out") {
            options.output = value;
        } else if (name == "--report") {
            options.report = value;
        } else if (name == "--codes") {
            options.codeTable = value;
        } else if (name == "--seed") {
            // Parsed in the seed's own type, so "1.5" and out-of-range numbers fail.
            if (!ParseWhole(value, options.seed)) {
                error = "--seed wants an unsigned integer, not \"" + value + "\"";
                return false;
            }
        } else if (name == "--parcels") {
            // The bounds keep the parcel count from 1 to kMaxParcels inclusive.
            if (!ParseWhole(value, options.parcels) || options.parcels < 1 || options.parcels > kMaxParcels) {
                error = "--parcels wants a whole number from 1 to 100000, not \"" + value + "\"";
                return false;
            }
        } else if (name == "--lightweight-parcels" || name == "--boundary-houses" || name == "--line-points") {
            double parsed = 0;
            // from_chars accepts "inf" and "nan" for doubles, so the finite test is what rejects
            // them; the range is inclusive, so "0" and "1" pass and "1.01" fails.
            if (!ParseWhole(value, parsed) || !std::isfinite(parsed) || parsed < 0 || parsed > 1) {
                error = name + " wants a rate from 0 to 1, not \"" + value + "\"";
                return false;
            }
            (name == "--lightweight-parcels" ? options.lightweightParcels
             : name == "--boundary-houses"   ? options.boundaryHouses
                                             : options.linePoints) = parsed;
        } else {
            // A plain scan of the table; reaching the end without a match means the name is no
            // option at all.
            const RateOption* rate = nullptr;
            for (const auto& candidate : kRateOptions)
                if (name == candidate.name)
                    rate = &candidate;
            if (rate == nullptr) {
                error = "option " + name + " is not known";
                return false;
            }
            double parsed = 0;
            // The same test as for the plain rates: finite, from 0 to 1 inclusive.
            if (!ParseWhole(value, parsed) || !std::isfinite(parsed) || parsed < 0 || parsed > 1) {
                error = name + " wants a rate from 0 to 1, not \"" + value + "\"";
                return false;
            }
            // For "--gaps 0.1" this stores 0.1 in options.rates.gaps.
            options.rates.*(rate->rate) = parsed;
        }
    }
    // Checked after the loop, so --out may stand anywhere; with --help a missing output is allowed
    // and main prints the usage instead.
    if (!options.help && options.output.empty()) {
        error = "--out is required";
        return false;
    }
    return true;
}

}  // namespace makedrawing
