// ksdb: the table file tool.
//   ksdb pack <table.csv> <output.db | output folder>
//   ksdb unpack <table.db> [<output.csv>]     (CSV to standard output without a path)
//   ksdb check <table.db>...                  (loads them; non-zero when any fails)
#include "KsdbCommands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::cerr << "usage: ksdb pack <table.csv> <output.db | folder>\n"
                 "       ksdb unpack <table.db> [<output.csv>]\n"
                 "       ksdb check <table.db>...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    CKsdbCommands commands(std::cout, std::cerr);
    const std::string& command = args[0];
    if (command == "pack" && args.size() == 3)
        return commands.Pack(args[1], args[2]);
    if (command == "unpack" && (args.size() == 2 || args.size() == 3))
        return commands.Unpack(args[1], args.size() == 3 ? args[2] : "");
    if (command == "check" && args.size() >= 2)
        return commands.Check({args.begin() + 1, args.end()});
    return Usage();
}
