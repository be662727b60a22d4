// The unsaved-changes title and the question before the map is replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/unsaved_changes.h"

namespace {

// An empty path stands for a map that has no file yet, so the title drops its bracketed part and
// the question says "the new map". Otherwise the text takes what follows the last backslash. The
// star for unsaved changes comes last in both forms.
TEST(UnsavedChanges, TitleAndQuestionTexts) {
    EXPECT_EQ(MapWindowTitle("", false), "Gridlark 2.7");
    EXPECT_EQ(MapWindowTitle("", true), "Gridlark 2.7 *");
    EXPECT_EQ(MapWindowTitle("C:\\maps\\town.map", false), "Gridlark 2.7 - [town.map]");
    EXPECT_EQ(MapWindowTitle("C:\\maps\\town.map", true), "Gridlark 2.7 - [town.map] *");
    EXPECT_EQ(SaveChangesQuestion("C:\\maps\\town.map"), "Save changes to town.map?");
    EXPECT_EQ(SaveChangesQuestion(""), "Save changes to the new map?");
}

// Plays the owner that ConfirmDiscard consults: it returns a preset answer and a preset save
// result, and records questions and saves so that a test can count the calls.
struct ScriptedOwner : UnsavedChangesOwner {
    SaveChoice answer = SaveChoice::Cancel;
    bool saveWorks = true;
    std::vector<std::string> asked;
    int saves = 0;
    SaveChoice AskSaveChanges(const std::string& question) override {
        asked.push_back(question);
        return answer;
    }
    bool SaveMapForDiscard() override {
        ++saves;
        return saveWorks;
    }
};

// The first three fields feed ConfirmDiscard and its owner; the last three hold the expected
// result and call counts.
struct DiscardCase {
    bool modified;
    SaveChoice answer;
    bool saveWorks;
    bool goesOn;
    int questions;
    int saves;
};

TEST(UnsavedChanges, ConfirmDiscardFollowsTheAnswer) {
    const DiscardCase cases[] = {
        {false, SaveChoice::Cancel, true, true, 0, 0},  // nothing to lose: no question
        {true, SaveChoice::Yes, true, true, 1, 1},
        {true, SaveChoice::Yes, false, false, 1, 1},  // a failed save stops
        {true, SaveChoice::No, true, true, 1, 0},
        {true, SaveChoice::Cancel, true, false, 1, 0},
    };
    for (const DiscardCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "modified " << c.modified << ", answer " << static_cast<int>(c.answer)
                                        << ", save works " << c.saveWorks);
        ScriptedOwner owner;
        owner.answer = c.answer;
        owner.saveWorks = c.saveWorks;
        EXPECT_EQ(ConfirmDiscard(c.modified, "town.map", owner), c.goesOn);
        EXPECT_EQ(static_cast<int>(owner.asked.size()), c.questions);
        EXPECT_EQ(owner.saves, c.saves);
        // The unmodified case asks nothing, so reading asked[0] without this check would run past
        // an empty vector.
        if (!owner.asked.empty()) {
            EXPECT_EQ(owner.asked[0], "Save changes to town.map?");
        }
    }
}

}  // namespace
