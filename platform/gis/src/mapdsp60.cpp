/*
 * Maps an RGB triple to the number of the nearest entry in a fixed 16-colour table, measuring
 * nearness as squared Euclidean distance across the three channels.
 */
#include "platform/gis/mapdsp60.h"

#include <array>

namespace {

struct Colour {
    short number;
    int red, green, blue;
};

// The fixed colour table; README.md lists it.
constexpr std::array<Colour, 16> kColours{{
    {1, 0, 0, 0},
    {2, 255, 0, 0},
    {3, 0, 255, 0},
    {4, 0, 0, 255},
    {5, 255, 255, 0},
    {6, 255, 0, 255},
    {7, 0, 255, 255},
    {8, 255, 255, 255},
    {9, 128, 128, 128},
    {10, 128, 0, 0},
    {11, 0, 128, 0},
    {12, 0, 0, 128},
    {13, 128, 128, 0},
    {14, 128, 0, 128},
    {15, 0, 128, 128},
    {16, 192, 192, 192},
}};

}  // namespace

// Scans every entry and keeps the one with the smallest squared distance; the strict less-than
// means the earlier entry wins a tie. For example, (250, 10, 5) lies 25 + 100 + 25 = 150 from
// entry 2 (255, 0, 0), closer than any other entry, so the answer is 2.
short GisColorNumber(int red, int green, int blue) {
    short best = kColours[0].number;
    // -1 marks "nothing measured yet", because a real distance is never negative.
    long bestDistance = -1;
    for (const Colour& colour : kColours) {
        const long dr = red - colour.red, dg = green - colour.green, db = blue - colour.blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = colour.number;
        }
    }
    return best;
}
