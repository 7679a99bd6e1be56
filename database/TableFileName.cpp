/*
 * Reads the model, table and sub-type out of a table file's name, and picks out expansion-card
 * files by the card names their names contain.
 */
#include "TableFileName.h"

namespace {

constexpr std::string_view kExtension = ".db";
constexpr std::string_view kExpansionCards[] = {"XK410", "XK210", "XK270"};

} // namespace

std::string_view FileNameOf(std::string_view path) {
    // Both separators are searched, so "a\b/c.db" and "a/b\c.db" both give "c.db".
    const auto slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

tagTableFileName SplitTableFileName(std::string_view path) {
    std::string_view name = FileNameOf(path);
    if (name == "MACHINE_LIST.db")
        return {"MACHINE", "LIST", ""};
    tagTableFileName result;
    // The first three characters are dropped unread. For example, "K1_ABC_STATUS_X.db" becomes
    // "ABC_STATUS_X.db", which gives model "ABC", table "STATUS" and sub-type "X".
    name = name.size() > 3 ? name.substr(3) : std::string_view();
    const auto modelEnd = name.find('_');
    result.model = std::string(name.substr(0, modelEnd));
    // Without a second '_', the whole rest, extension included, is the model and the table stays
    // empty.
    if (modelEnd == std::string_view::npos)
        return result;
    name = name.substr(modelEnd + 1);
    // Only a lowercase ".db" is removed.
    if (name.size() >= kExtension.size() &&
        name.substr(name.size() - kExtension.size()) == kExtension)
        name.remove_suffix(kExtension.size());
    const auto tableEnd = name.find('_');
    result.table = std::string(name.substr(0, tableEnd));
    if (tableEnd != std::string_view::npos)
        result.subType = std::string(name.substr(tableEnd + 1));
    return result;
}

bool IsExpansionCardFile(std::string_view path) {
    // Only the file's own name counts: the program folder may be named anything.
    const std::string_view name = FileNameOf(path);
    for (const auto card : kExpansionCards)
        if (name.find(card) != std::string_view::npos)
            return true;
    return false;
}
