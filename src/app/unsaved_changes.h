#pragma once
// Unsaved changes of the map: the title that shows them and the question
// asked before New Map, Open Map or Exit throws them away.
#include <string>

// The main window's title: "Gridlark 2.7", or with the map's bare name
// "Gridlark 2.7 - [town.map]"; " *" is added while there are changes not
// yet saved.
std::string MapWindowTitle(const char* mapFileName, bool modified);

// "Save changes to town.map?", or for a map without a file
// "Save changes to the new map?".
std::string SaveChangesQuestion(const char* mapFileName);

enum class SaveChoice { Yes, No, Cancel };

// Answers the question and saves, for ConfirmDiscard.
class UnsavedChangesOwner {
public:
    virtual SaveChoice AskSaveChanges(const std::string& question) = 0;
    // Saves the map (asking for a name when it has none); true when saved.
    virtual bool SaveMapForDiscard() = 0;

protected:
    ~UnsavedChangesOwner() = default;
};

// Whether an action that replaces the map may go on: without changes, at
// once; else after the question: Yes saves and goes on only when the save
// succeeded, No goes on, Cancel stops.
bool ConfirmDiscard(bool modified, const char* mapFileName, UnsavedChangesOwner& owner);
