// The size report of a Viewer image, printed on every build: the image's
// size against its limit, the program and its packed size, and the share of
// every group of sources, taken from the map of a link of the same objects
// without link-time optimisation (in the column "plain") and in proportion
// of the packed program; the rest of the image (unpacker, headers) on a line
// of its own. Fails when the image exceeds the limit.
#pragma once
#include <string>
#include <vector>

struct ImageFigures {
    std::string machine;   // as the command line names it: "x86-64", "windows"
    unsigned long image;   // bytes of the image
    unsigned long limit;   // bytes it may have
    unsigned long program; // bytes of the program's memory, unpacked
    unsigned long packed;  // bytes of the packed program
    std::string rest;      // what the image holds besides the packed program
    std::string note;      // a further line, when there is one
};

// groups: NAME=file,file... arguments, the last taking every object that no
// group lists.
void ReportImage(const ImageFigures& figures, const std::string& mapText, const std::vector<std::string>& groups);
