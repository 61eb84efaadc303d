// The share of every group of sources in the Viewer's program, read from the
// map of a link of the same objects without link-time optimisation.
#pragma once
#include <string>
#include <vector>

struct Group {
    std::string name;
    std::vector<std::string> files;  // source file names, e.g. heap.cpp
    unsigned long bytes = 0;
};

// A group from its argument NAME=file,file,...
Group ParseGroup(const std::string& argument);
// Adds the size of every input section that lands in the image's file bytes
// (everything but .bss) to the group that lists its source file, the last
// group taking every object that no group lists; gives the bytes that no
// object claims (alignment fill).
unsigned long ShareOut(const std::string& mapText, std::vector<Group>& groups);
