// gridlark-cli check: exit codes, the text and JSON lists, warnings apart.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/map.h"
#include "tileset/vsp.h"
#include "unit/cli_runner.h"

namespace {

// Saves small maps and a tileset to a scratch folder, runs the check command on them as a child
// process, and compares the exit code with the text or JSON list. SetUp makes one map that earns
// only a warning and one that adds a real problem, so the tests can tell the two apart: warnings
// leave the exit code at 0, a problem makes it 1. The tests add further files of their own to the
// folder where they need them.
class CliCheckTest : public CliFixture {
protected:
    // A map of 4 x 3 naming tiles.vsp, with `zones` records named "spare".
    static Map WithZones(int zones) {
        Map m;
        m.New();
        m.Resize(4, 3);
        m.SetVspName("tiles.vsp");
        Zone z;
        z.name = "spare";
        // The zone grid is left at zero, which uses record 0, so n records give n - 1 warnings: 2
        // give 1, and 1,200 give 1,199.
        for (int i = 0; i < zones; ++i) m.SetZoneInfo(z, i);
        return m;
    }

    void SetUp() override {
        CliFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so without this line the files
        // would still be made.
        if (IsSkipped()) return;
        Map m = WithZones(2);  // record 1 is never used in the grid: a warning
        ASSERT_TRUE(m.Save(dir.File("good.map").c_str()));
        // The same map is changed and saved again, so bad.map keeps the unused zone as well: 1
        // problem and 1 warning.
        m.SetTile(1, 2, 0, 500);  // beyond the 100 tiles
        ASSERT_TRUE(m.Save(dir.File("bad.map").c_str()));
        Vsp vsp;
        vsp.Create(16, 16);
        ASSERT_TRUE(vsp.Save(dir.File("tiles.vsp").c_str()));
    }
};

TEST_F(CliCheckTest, ExitCodesAndTextList) {
    CliRun clean = Cli("check " + Quoted("good.map") + " " + Quoted("tiles.vsp"));
    EXPECT_EQ(clean.code, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("good.map: clean, 1 warning (map)"), std::string::npos) << clean.out;
    EXPECT_NE(clean.out.find("  warning: zone record 1 (\"spare\") is not used in the zone grid"), std::string::npos)
        << clean.out;
    EXPECT_NE(clean.out.find("tiles.vsp: clean (tileset)"), std::string::npos) << clean.out;

    // One file with a problem sets the exit code of the whole run, although good.map is clean.
    CliRun bad = Cli("check " + Quoted("good.map") + " " + Quoted("bad.map"));
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("bad.map: 1 problem, 1 warning (map)"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("  problem at byte "), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("(the first, 500, at 1, 2)"), std::string::npos) << bad.out;

    CliRun missing = Cli("check " + Quoted("gone.map"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("gone.map: 1 problem"), std::string::npos) << missing.out;

    // Wrong usage has its own code, 2, so a script can tell it from a file with problems.
    EXPECT_EQ(Cli("check").code, 2);
    EXPECT_EQ(Cli("check --frobnicate " + Quoted("good.map")).code, 2);
}

// A map with 1,200 zone records and none used: one line sums them up in the
// text, while the JSON list keeps each one.
TEST_F(CliCheckTest, RepeatedWarningsOfOneKindShareALine) {
    Map m = WithZones(1200);
    ASSERT_EQ(m.ZoneCount(), 1200);
    ASSERT_TRUE(m.Save(dir.File("spare.map").c_str()));

    CliRun text = Cli("check " + Quoted("spare.map"));
    EXPECT_EQ(text.code, 0) << text.out << text.err;
    EXPECT_NE(text.out.find("spare.map: clean, 1199 warnings (map)\n"
                            "  warning: 1,199 zone records are not used in the zone grid: 1, 2, 3, \u2026\n"),
              std::string::npos)
        << text.out;
    // This is the wording for a single record; finding it would mean the warnings were not summed
    // up.
    EXPECT_EQ(text.out.find("zone record 4 "), std::string::npos) << text.out;

    CliRun json = Cli("check --json " + Quoted("spare.map"));
    nlohmann::json j = nlohmann::json::parse(json.out);
    // The size is asserted first because the next line indexes the last entry. Record 0 is in use,
    // so entry 1198 is record 1199.
    ASSERT_EQ(j[0]["warnings"].size(), 1199u);
    EXPECT_EQ(j[0]["warnings"][1198]["message"], "zone record 1199 (\"spare\") is not used in the zone grid");
}

TEST_F(CliCheckTest, JsonListsEachFileWithProblemsAndWarningsApart) {
    CliRun r = Cli("check --json " + Quoted("good.map") + " " + Quoted("bad.map"));
    EXPECT_EQ(r.code, 1);
    nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["file"], dir.File("good.map"));
    EXPECT_EQ(j[0]["kind"], "map");
    EXPECT_EQ(j[0]["clean"], true);
    EXPECT_TRUE(j[0]["problems"].empty());
    ASSERT_EQ(j[0]["warnings"].size(), 1u);
    // A warning about an unused record points at no byte and gives null, while the problem below
    // has a real offset.
    EXPECT_TRUE(j[0]["warnings"][0]["offset"].is_null());
    EXPECT_EQ(j[1]["clean"], false);
    ASSERT_EQ(j[1]["problems"].size(), 1u);
    EXPECT_GT(j[1]["problems"][0]["offset"].get<int64_t>(), 0);
    EXPECT_NE(j[1]["problems"][0]["message"].get<std::string>().find("beyond the 100 tiles"), std::string::npos);
}

}  // namespace
#endif
