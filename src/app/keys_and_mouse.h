#pragma once
// What every key and mouse button does in the editor, in one table: Help >
// Keys and Mouse lists these rows and the README's "Using the editor" holds
// the same table (a unit test compares the two), so a change of a key or a
// tool is written down once, here.
#include <span>
#include <string>

struct KeysAndMouseRow {
    const char* where;  // the window, or the map view's edit mode or tool
    // Keys and buttons: several keys are separated by ", "; "F1 to F4" names
    // the keys whose last characters run from the first to the second.
    const char* input;
    const char* does;
};

// The rows, in the order the dialog and the README show them.
std::span<const KeysAndMouseRow> KeysAndMouseRows();

// The rows as a Markdown table (header, rule, one line per row; each line
// ends in '\n'), as the README holds it.
std::string KeysAndMouseMarkdown();
