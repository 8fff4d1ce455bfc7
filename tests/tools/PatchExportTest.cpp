// The export for reading, editing and git: every patch comes back byte for byte (random ones
// included), one line says one parameter, nothing that follows from the rest is written, a
// wrong checksum is kept only while its data stays; exports of the earlier form are still
// read; and import refuses unknown keys, keys given twice and wrong shapes, naming them.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "device/Decode.h"
#include "PatchToolFixtures.h"
#include "tools/corvan-patch/Commands.h"
#include "tools/corvan-patch/PatchEdit.h"
#include "tools/corvan-patch/PatchExport.h"
#include "tools/corvan-patch/PatchFileIo.h"
#include "tools/corvan-patch/PatchReport.h"

namespace corvan::testing {
namespace {

using nlohmann::json;
namespace tool = corvan::patchtool;

// Goes through ParseJson and not json::parse, because the library's own parser quietly keeps one
// value when a key stands twice, and the KeyTwice refusals need that reported. Errors pass
// through, so a round trip that import refuses fails its test.
PatchImage Imported(const std::string& text) { return tool::ImportPatch(tool::ParseJson(text)); }

// What import says about text, or "" when it took it.
std::string ImportRefusal(const std::string& text) {
  // Parsing and import raise two unrelated-looking error types, and both count as a refusal here.
  // Anything else, such as an exception of the JSON library, is let through and fails the test
  // instead of being compared as a message.
  try {
    Imported(text);
  } catch (const tool::ToolError& e) {
    return e.what();
  } catch (const device::ValueError& e) {
    return e.what();
  }
  return "";
}

// A patch whose data entries are random nibbles: every parameter somewhere in its range or
// past it, the WAH type either way, any name.
PatchImage RandomNibbles(std::mt19937& random) {
  PatchImage image = CorrectPatch();
  std::uniform_int_distribution<int> nibble(0, 15);
  // Entries are counted from 1. These two ranges are the data of the first and second message; the
  // entries between and after them keep what CorrectPatch holds, so a patch from here still has
  // its headers and terminators.
  for (int i = 10; i <= 253; ++i) image[i] = nibble(random);
  for (int i = 265; i <= 408; ++i) image[i] = nibble(random);
  RecomputeChecksums(image);
  // Done after the recomputing, which would otherwise undo it. About one patch in three gets a
  // random first checksum, so the export has to carry a wrong one; now and then the draw may hit
  // the right value.
  if (random() % 3 == 0) image[kFirstChecksumIndex] = nibble(random);
  return image;
}

// Any byte anywhere: headers, terminators, the third message, entries above 15.
PatchImage RandomBytes(std::mt19937& random) {
  PatchImage image = RandomNibbles(random);
  std::uniform_int_distribution<int> index(1, kPatchSize), byte(0, 255);
  // No recomputing follows, so either message may end up with a checksum that doesn't fit its
  // data. An index can be drawn more than once, which makes 20 the upper limit of changed entries.
  for (int n = 0; n < 20; ++n) image[index(random)] = byte(random);
  return image;
}

TEST(Export, EveryPatchComesBackByteForByte) {
  // The fixed seed makes a failure repeatable. The generator's numbers are the same everywhere,
  // but the standard leaves the distributions' method open, so another standard library may build
  // other patches from it.
  std::mt19937 random(23);
  for (int n = 0; n < 200; ++n) {
    const PatchImage image = n % 2 ? RandomBytes(random) : RandomNibbles(random);
    const std::string text = tool::ExportText(image);
    // ASSERT stops at the first patch that differs; with EXPECT one fault could print up to 200
    // whole exports.
    ASSERT_EQ(Imported(text), image) << text;
  }
}

TEST(Export, OneLineSaysOneParameterAndNothingFollowsFromTheRest) {
  PatchImage image = CorrectPatch();
  image.StoreParam(200, 81);
  // Needed for the search further down: a stale checksum would put "wrong checksums" into the
  // export, and that contains the forbidden word "checksums".
  RecomputeChecksums(image);
  const std::string text = tool::ExportText(image);
  const std::vector<std::string> lines = Lines(text);
  const auto line = [&](const std::string& needle) {
    // Counts lines, not finds: two parameters on one line would count once, so the total below
    // would come out too small. That is how the layout is tested along with the content.
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(needle) != std::string::npos; });
  };
  EXPECT_EQ(line(R"({"name":"AmpVol","value":81,"text":"81"})"), 1) << text;
  EXPECT_EQ(line(R"({"name":"RevType","value":2,"text":"HALL 1"})"), 1) << text;
  // The name's line has a space after the colon and no brace before the key, so the count of
  // {"name": below passes over it. The 13 taken off there is the length of the name, "INIT PATCH"
  // and three spaces, which DecodePatch gives character by character.
  EXPECT_EQ(line(R"("name": "INIT PATCH   ")"), 1) << text;
  // One line for each parameter the window reads, but the name's characters.
  EXPECT_EQ(line(R"({"name":)"), static_cast<long>(device::DecodePatch(image).size()) - 13) << text;
  // The words are looked for in the whole text, values included. "bytes" carries its quotes so
  // that just the key matches; it is absent because this patch differs from the default only in a
  // parameter.
  for (const char* computed : {"label", "address", "length", "checksums", "\"bytes\"", "Patchname["})
    EXPECT_EQ(text.find(computed), std::string::npos) << computed << " in\n" << text;
}

TEST(Export, ListsOnlyTheUncoveredBytesThatDifferFromTheDefaultPatch) {
  PatchImage image = CorrectPatch();
  image[300] = 9;     // address 279: no parameter lives there
  // 0x11 is the 17 expected below. The entry has to come through RecomputeChecksums unchanged to
  // be listed.
  image[422] = 0x11;  // the third message's checksum
  RecomputeChecksums(image);
  const json exported = json::parse(tool::ExportText(image));
  // The whole array is compared, so order counts and an extra entry fails. The second message's
  // checksum changed along with entry 300 but must not appear, since it follows from the data.
  EXPECT_EQ(exported["bytes"], json::parse(R"([{"index":300,"value":9},{"index":422,"value":17}])"));
}

struct NameCase {
  const char* what;
  std::vector<std::uint8_t> codes;  // name characters 0, 1, ...
  std::string name;                 // the "name" the export gives
  bool bytes;                       // the name's entries are listed under "bytes" as well
};

class ExportedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExportedNames, AreOneStringWithControlsEscapedAndComeBack) {
  const NameCase& c = GetParam();
  PatchImage image = CorrectPatch();
  // Name characters sit two addresses apart from address 8 on, so the fourth goes to 14.
  // Characters past the given codes stay those of "INIT PATCH", which is why one code 0xE9 gives
  // "éNIT PATCH".
  for (std::size_t i = 0; i < c.codes.size(); ++i) image.StoreParam(8 + 2 * static_cast<int>(i), c.codes[i]);
  RecomputeChecksums(image);
  const std::string text = tool::ExportText(image);
  EXPECT_EQ(json::parse(text)["name"], c.name);
  // The name alone can't restore such a patch: import refuses a control character in it, and a
  // code of zero drops out of the string. "A" and a zero over "IN" leave "AIT PATCH", one
  // character short, so the entries have to be listed too.
  EXPECT_EQ(json::parse(text).contains("bytes"), c.bytes) << text;
  // Read as unsigned char because a plain char may be signed; the bytes of "é" would then be
  // negative and fail the comparison with 0x20.
  for (const unsigned char byte : text) EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "control byte in\n" << text;
  // The control character U+009B is C2 9B in UTF-8. Both bytes lie above 0x20, so the loop before
  // can't notice it.
  EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(Imported(text), image);
}

// A hex escape in a C++ string runs on through every hex digit that follows. "\xa9NIT" ends where
// it should because N is none; a name going on with A to F would need the literal split there.
INSTANTIATE_TEST_SUITE_P(Names, ExportedNames,
                         ::testing::Values(NameCase{"Plain", {'L', 'e', 'a', 'd'}, "Lead PATCH   ", false},
                                           NameCase{"Latin1", {0xE9}, "\xc3\xa9NIT PATCH   ", false},
                                           NameCase{"Escape", {0x1B, '[', '2', 'J'}, "\x1b[2J PATCH   ", true},
                                           NameCase{"C1Control", {0x9B}, "\xc2\x9bNIT PATCH   ", true},
                                           NameCase{"CodeZero", {'A', 0}, "AIT PATCH   ", true}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- a wrong checksum, kept while its data stays ----

struct ChecksumCase {
  const char* what;
  // Changes the parsed export before it is imported again, as a person editing the file would.
  std::function<void(json&)> edit;
  bool firstKept;  // the first message's wrong checksum is still the file's
};

class KeptChecksums : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(KeptChecksums, StayOnlyWhileTheirMessageHoldsTheSameData) {
  const ChecksumCase& c = GetParam();
  const PatchImage wrong = WrongChecksumPatch();  // the first message's checksum is 75, should be 70
  json exported = json::parse(tool::ExportText(wrong));
  // 117 and 112 are 0x75 and 0x70 in decimal. The whole object is compared, so an entry for the
  // second message, whose checksum is right, would fail here.
  EXPECT_EQ(exported["wrong checksums"], json::parse(R"({"first": {"stored": 117, "expected": 112}})"));
  c.edit(exported);
  // dump() writes the keys in alphabetical order on one line, so this also shows that import
  // depends neither on the export's key order nor on its line breaks.
  const PatchImage image = Imported(exported.dump());
  const auto checksums = tool::Checksums(image);
  // An edit whose correct checksum happened to be 0x75 would look like a kept one, so a new case
  // has to avoid that sum.
  EXPECT_EQ(checksums[0].stored == 0x75, c.firstKept);
  if (!c.firstKept) {
    EXPECT_EQ(checksums[0].stored, checksums[0].computed);
  }
  // Holds in all cases: the second message starts out right, and after the RevType edit its
  // checksum must follow the new data while the wrong first one stays.
  EXPECT_EQ(checksums[1].stored, checksums[1].computed);
}

void SetValue(json& exported, const std::string& name, int value) {
  for (json& p : exported["params"])
    if (p["name"] == name) {
      p["value"] = value;
      // The old text has to go, because import refuses an entry whose value and text disagree. A
      // name that isn't in the list changes nothing and raises no error, so a misspelt one leaves
      // the export as it was.
      p.erase("text");
    }
}

// AmpVol and the name belong to the first message and RevType to the second, which decides whether
// the wrong first checksum survives.
INSTANTIATE_TEST_SUITE_P(
    Edits, KeptChecksums,
    ::testing::Values(ChecksumCase{"Unchanged", [](json&) {}, true},
                      ChecksumCase{"SecondMessageEdited", [](json& e) { SetValue(e, "RevType", 3); }, true},
                      ChecksumCase{"FirstMessageEdited", [](json& e) { SetValue(e, "AmpVol", 81); }, false},
                      ChecksumCase{"NameEdited", [](json& e) { e["name"] = "Lead"; }, false},
                      ChecksumCase{"EditedAndBack",
                                   [](json& e) {
                                     SetValue(e, "AmpVol", 81);
                                     // Relies on 50 being the patch's own AmpVol. Import compares
                                     // the data with what the checksum was stored for, so a change
                                     // taken back counts as no change.
                                     SetValue(e, "AmpVol", 50);
                                   },
                                   true}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- the earlier form: the show --json object with all 423 "bytes" ----

json EarlierExport(const PatchImage& image) {
  TempFolder folder;
  const std::string file = folder.Path("p.syx");
  WriteBytes(file, image.Bytes());
  // LoadPatch reads from a file, hence the detour through a temporary folder that holds the
  // image's bytes.
  json object = tool::ShowJson(tool::LoadPatch(file));
  json bytes = json::array();
  // The image counts from 1 and the JSON array from 0, so array place 0 gets entry 1.
  for (int i = 1; i <= kPatchSize; ++i) bytes.push_back(image[i]);
  object["bytes"] = bytes;
  return object;
}

struct EarlierCase {
  const char* what;
  std::function<void(json&)> edit;
  std::function<void(PatchImage&)> want;  // applied to the wrong-checksum patch; checksums recomputed when set
};

class EarlierExports : public ::testing::TestWithParam<EarlierCase> {};

TEST_P(EarlierExports, AreStillReadAsBefore) {
  const EarlierCase& c = GetParam();
  json exported = EarlierExport(WrongChecksumPatch());
  c.edit(exported);
  PatchImage want = WrongChecksumPatch();
  // A nullptr in the table is an empty function and tests false: the wrong checksum is then
  // expected back untouched. With an edit the checksums are recomputed, so here even a RevType
  // change in the second message puts the first one right, unlike in KeptChecksums.
  if (c.want) {
    c.want(want);
    RecomputeChecksums(want);
  }
  EXPECT_EQ(Imported(exported.dump(2)), want);
}

// Changes one key and leaves the others, unlike SetValue, so that value and text can contradict
// each other.
void EditParam(json& exported, const std::string& name, const char* key, const json& value) {
  for (json& p : exported["params"])
    if (p["name"] == name) p[key] = value;
}

// The earlier form lets a changed value win over the text left beside it, where the current form
// refuses the pair. For CompTone the text "10" stores 60, as the window shows the device value
// less 50. 80.0 is taken as 80, while the refusals below turn 80.5 away.
INSTANTIATE_TEST_SUITE_P(
    Edits, EarlierExports,
    ::testing::Values(EarlierCase{"Unchanged", [](json&) {}, nullptr},
                      EarlierCase{"ValueWinsOverAStaleText", [](json& e) { EditParam(e, "AmpVol", "value", 81); },
                                  [](PatchImage& p) { p.StoreParam(200, 81); }},
                      EarlierCase{"TextAloneChanged", [](json& e) { EditParam(e, "RevType", "text", "HALL 2"); },
                                  [](PatchImage& p) { p.StoreParam(334, 3); }},
                      EarlierCase{"ShownTextIsTheShownValue", [](json& e) { EditParam(e, "CompTone", "text", "10"); },
                                  [](PatchImage& p) { p.StoreParam(172, 60); }},
                      EarlierCase{"WholeNumberWithAPoint", [](json& e) { EditParam(e, "AmpVol", "value", 80.0); },
                                  [](PatchImage& p) { p.StoreParam(200, 80); }}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- refusals, naming the key ----

struct RefusalCase {
  const char* what;
  std::string json;
  std::string message;  // what import says, exactly
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// ImportRefusal gives "" for input that was taken, so a case that import wrongly accepts fails
// too, its expected message never being empty.
TEST_P(Refusals, NameTheKeyOrThePlace) { EXPECT_EQ(ImportRefusal(GetParam().json), GetParam().message); }

INSTANTIATE_TEST_SUITE_P(
    Json, Refusals,
    ::testing::Values(
        RefusalCase{"MisspeltKey", R"({"parms": [{"name": "AmpVol", "value": 80}]})",
                    R"(unknown key "parms" (known: "name", "algorithm", "checksums", "length", "params", "bytes"))"},
        RefusalCase{"MisspeltEntryKey", R"({"params": [{"name": "AmpVol", "vaule": 80}]})",
                    R"("params" entry 1: unknown key "vaule" (known: "name", "label", "address", "value", "text"))"},
        RefusalCase{"KeyTwice", R"({"name": "A", "name": "B"})", R"(the key "name" stands twice in one object)"},
        RefusalCase{"KeyTwiceInAnEntry", R"({"params": [{"name": "AmpVol", "value": 1, "value": 2}]})",
                    R"(the key "value" stands twice in one object)"},
        RefusalCase{"ParameterTwice",
                    R"({"format": "corvan-patch export 2", "params": [{"name": "AmpVol", "value": 1},
                        {"name": "ampvol", "value": 2}]})",
                    R"("params" entry 2 (AmpVol): the parameter is listed twice)"},
        RefusalCase{"NameNotAText", R"({"name": 5})", R"("name" is 5, should be a text)"},
        RefusalCase{"EntryNotAnObject", R"({"params": [5]})", R"("params" entry 1 should be an object, is 5)"},
        RefusalCase{"ValueNotWhole", R"({"params": [{"name": "AmpVol", "value": 80.5}]})",
                    R"("params" entry 1 (AmpVol): "value" is 80.5, should be a whole number)"},
        RefusalCase{"ByteEntryNotAnObject", R"({"format": "corvan-patch export 2", "bytes": [300]})",
                    R"("bytes" entry 1 should be an object, is 300)"},
        RefusalCase{"ByteIndexOutside", R"({"format": "corvan-patch export 2", "bytes": [{"index": 424, "value": 1}]})",
                    R"("bytes" entry 1: "index" should be a whole number 1 to 423)"},
        RefusalCase{"WrongChecksumsNoObject", R"({"format": "corvan-patch export 2", "wrong checksums": [1]})",
                    R"("wrong checksums" is [1], should be an object)"},
        RefusalCase{"UnknownFormat", R"({"format": "corvan-patch export 9"})",
                    R"("format" is "corvan-patch export 9"; this corvan-patch reads "corvan-patch export 2")"},
        RefusalCase{
            "ValueAndTextDisagree",
            R"({"format": "corvan-patch export 2", "params": [{"name": "AmpVol", "value": 81, "text": "50"}]})",
            R"("params" entry 1 (AmpVol): "value" 81 and "text" "50" disagree (81 shows "81"); change both, or leave out the one not meant)"},
        RefusalCase{"NameTheWindowCannotShow", R"({"name": "\u001b[2J"})",
                    "Patchname: character 1 has code 27, which the window cannot show"},
        RefusalCase{"ParseErrorInWords", "{\n  \"name\": ,\n}",
                    "is no JSON: line 2, column 11: unexpected ','; expected '[', '{', or a literal"},
        RefusalCase{"CutShort", "{\"name\": ",
                    "is no JSON: line 1, column 10: unexpected end of input; expected '[', '{', or a literal"}),
    [](const auto& info) { return std::string(info.param.what); });

// The command itself: an empty -o is bad usage, and nothing is written.
TEST(Import, AnEmptyOutputNameIsBadUsage) {
  TempFolder folder;
  const std::string jsonFile = folder.Path("p.json");
  // A good export, so that the empty output name is the one thing left to refuse.
  WriteText(jsonFile, tool::ExportText(CorrectPatch()));
  std::ostringstream out, err;
  EXPECT_EQ(tool::Import(jsonFile, "", out, err), 2);
  EXPECT_EQ(err.str(), "corvan-patch: -o names no file (an empty name); give a file name or leave -o out\n");
}

}  // namespace
}  // namespace corvan::testing
