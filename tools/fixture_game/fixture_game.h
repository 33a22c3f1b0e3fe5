// The fixture game: a small game data folder made up at build time, for the
// headless fight. It holds the game image (the plain executable container the
// runtime loads, its payload at 0x82000000) with the values the game reads
// from it, the main archive with its inner archives, and the other files of
// the folder, each written from the format the game's readers read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

// The image's range, as the game's runtime lays it out.
inline constexpr uint32_t kImageBase = 0x82000000;
inline constexpr uint32_t kImageEnd = 0x82670000;
// The fixture's own stretch of the image: no value the game names lies here.
inline constexpr uint32_t kOwnStretchBase = 0x82600000;
inline constexpr uint32_t kOwnStretchEnd = kImageEnd;
// The image's entry point: none of the game's code runs from it (the runtime's
// start-up stands in), so it is the image's base.
inline constexpr uint32_t kEntryPoint = kImageBase;
// The title id written into the container's execution information.
inline constexpr uint32_t kTitleId = 0x5A554B01;

class FixtureGame {
public:
    // Values of the game image at guest addresses (0x82000000 and up), stored big-endian as the guest reads them.
    void Put8(uint32_t address, uint8_t v);
    void Put16(uint32_t address, uint16_t v);
    void Put32(uint32_t address, uint32_t v);
    void PutFloat(uint32_t address, float v);
    void PutBytes(uint32_t address, const Bytes& bytes);
    // With its terminating zero.
    void PutText(uint32_t address, std::string_view text);
    // Bytes placed in the fixture's own stretch of the image, where no value the game names lies; answers their
    // address.
    uint32_t Place(const Bytes& bytes, uint32_t align = 16);
    // Member `member` of inner archive `archive` of the main archive (members not given are small filler).
    // A value, member or file given twice (a value twice with different bytes) is a fault: Write then fails.
    void PutMember(int archive, int member, Bytes bytes);
    // The bytes given for a member, for a piece that changes how they are
    // stored (after every piece put its members); null when none were given.
    Bytes* MemberBytes(int archive, int member);
    // A file of the data folder by its path relative to the folder.
    void PutFile(const std::string& path, Bytes bytes);
    // One line of CONTENTS.txt: what a piece of the data set is, by role.
    void Note(const std::string& line);

    // The image's payload: every value from the image's base up to the highest value placed.
    const Bytes& payload() const { return image_; }
    const std::map<int, std::map<int, Bytes>>& members() const { return members_; }
    const std::map<std::string, Bytes>& files() const { return files_; }
    const std::vector<std::string>& notes() const { return notes_; }
    // The first fault met while putting values (an address outside the image, a placed stretch that is full, a
    // member number that cannot be), or empty.
    const std::string& fault() const { return fault_; }

    // Lays out the archives after every piece was added: the main archive
    // (data/main.arc) holds the inner archives 1..N, archive n in its member
    // n - 1, and the image's root path and mount table name them.
    void LayOutArchives();

    // The container around the payload, as the runtime's image reader reads it.
    Bytes ImageFile() const;
    // Writes the data folder: default.xex, every file put, the main archive (when any member was put) and
    // CONTENTS.txt. False, with the reason, when something could not be written.
    bool Write(const std::filesystem::path& folder, std::string* error) const;

private:
    uint8_t* At(uint32_t address, uint32_t size);
    // Puts `size` bytes at `address`, refusing a byte another piece gave
    // another value.
    void Give(uint32_t address, const uint8_t* bytes, uint32_t size);
    void Fail(std::string text);

    Bytes image_;
    std::vector<uint8_t> given_;  // 1 for each byte of the image a piece gave
    uint32_t nextPlace_ = kOwnStretchBase;
    std::map<int, std::map<int, Bytes>> members_;
    std::map<std::string, Bytes> files_;
    std::vector<std::string> notes_;
    std::string fault_;
};

void AddImageBasics(FixtureGame& game);      // image_values.cpp
void AddFighters(FixtureGame& game);         // fighter_files.cpp
void AddStage(FixtureGame& game);            // stage_files.cpp
void AddFightEffects(FixtureGame& game);     // effect_files.cpp
void AddTrails(FixtureGame& game);           // trail_files.cpp
void AddFighterCaptions(FixtureGame& game);  // caption_files.cpp
void AddFightSounds(FixtureGame& game);      // fight_sounds.cpp
void AddMusicFiles(FixtureGame& game);       // music_files.cpp
void AddHudFiles(FixtureGame& game);         // hud_files.cpp
void AddHudPopSprite(FixtureGame& game);     // hud_pop_sprite.cpp
void AddOpponentData(FixtureGame& game);     // opponent_files.cpp
void AddFightRules(FixtureGame& game);       // fight_rules.cpp
void AddBootFiles(FixtureGame& game);        // boot_files.cpp
void AddTitleFiles(FixtureGame& game);       // title_files.cpp (AddBootFiles calls it)
// The hub's game modes' list and its action table (menu_files.cpp).
void AddGameModeMenus(FixtureGame& game);
void AddResultFiles(FixtureGame& game);  // result_files.cpp
void AddCourseFiles(FixtureGame& game);  // course_files.cpp
// The practice and viewer menus (practice_files.cpp).
void AddPracticeFiles(FixtureGame& game);

// The time attack course, survival's steps, the team battle's computer teams
// and the winner's pose (team_files.cpp).
void AddTeamAndTimeFiles(FixtureGame& game);
// The course and team modes' result screens' values (mode_result_files.cpp).
void AddModeResultFiles(FixtureGame& game);
// The front-end data file the pictures read (picture_files.cpp).
void AddPictureFiles(FixtureGame& game);
// The computer opponent's values and a lost game's way back (computer_files.cpp).
void AddComputerFiles(FixtureGame& game);
// The stage's particle effects: the handler table, the particle tasks'
// descriptors, constants and values (particle_files.cpp); added last, so the
// constants other pieces gave keep their values.
void AddStageParticleEffects(FixtureGame& game);
// The stage's ambient effects: their handlers, descriptors and constants
// (ambient_files.cpp); after the particle effects, whose constants it keeps.
void AddStageAmbientEffects(FixtureGame& game);
// The built-in movies' files and the movie player's values (movie_files.cpp).
void AddMovieFiles(FixtureGame& game);
// The light type class table (light_classes.cpp).
void AddLightClasses(FixtureGame& game);
// Members stored in the archives' compressed layout (compressed_members.cpp);
// added after every piece that puts members.
void AddCompressedMembers(FixtureGame& game);
// The characters' body texture packages in the other byte order
// (package_byte_order.cpp); after every piece that puts members.
void AddOtherOrderPackages(FixtureGame& game);

// A text of the main text file that a screen looks up by its id (the kind in
// the top byte, the 1-based index in the low 16 bits), given by the piece
// that adds the screen's data.
struct NamedText {
    uint32_t id;
    const char* text;
};
const std::vector<NamedText>& ResultTexts();    // result_files.cpp
const std::vector<NamedText>& MenuTexts();      // menu_files.cpp
const std::vector<NamedText>& PracticeTexts();  // practice_files.cpp
const std::vector<NamedText>& StorageTexts();   // storage_texts.cpp

// Every piece of the data set, in the order they are added, then the
// archives laid out (main.cpp).
void AddEverything(FixtureGame& game);

}  // namespace fixture
