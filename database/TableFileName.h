#pragma once

#include <string>
#include <string_view>

// What a table file's name says: "<code>_<model>_<table>[_<sub-type>].db", or the machine
// list "MACHINE_LIST.db" (model "MACHINE", table "LIST").
struct tagTableFileName {
    std::string model;
    std::string table;
    std::string subType; // empty for a plain model
};

// Splits the file name behind the last "\" or "/" of path.
tagTableFileName SplitTableFileName(std::string_view path);

// The file name behind the last "\" or "/".
std::string_view FileNameOf(std::string_view path);

// Files of expansion cards, named in the file name; the program does not load their
// function codes.
bool IsExpansionCardFile(std::string_view path);
