#pragma once
// The project folder's layout: the fixed data paths, the folders created at
// every start, and the first-start copy of the factory data.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/project_paths.h"

namespace m4::data {

// Project-relative paths as the data and the editor write them.
struct cPaths {
  std::string prjOption = "data\\PrjOption.dat";
  std::string commonPalette = "data\\CommonPalette.cplt4";
  std::string gvalInfo = "data\\GValInfo.dat";
  std::string worldMap = "data\\WorldMap.dat";
  std::string system = "data\\System.dat";
  std::string animeSet = "data\\database\\AnimeSet.dat";
  std::string anime = "data\\database\\Anime.dat";
  std::string bmpCharaExc = "data\\database\\Bmp_CharaExc.dat";
  std::string swordType = "data\\database\\SwordType.dat";
  std::string effect = "data\\database\\Effect.dat";
  std::string charaEffect = "data\\database\\CharaEffect.dat";
  std::string scrEffect = "data\\database\\ScrEffect.dat";
  std::string picture = "data\\database\\Picture.dat";
  std::string sound = "data\\database\\Sound.dat";
  std::string bgm = "data\\database\\Bgm.dat";
  std::string stagePrefix = "data\\stg4\\c";
  std::string stageOldFolder = "data\\stg4\\old_ver\\";
  std::string workFolder = "data\\work\\";
  std::string userFolder = "user_data\\";
  std::string storyFolder = "user_data\\story\\";
  std::string storyPrefix = "user_data\\story\\Story";
  std::string challengeFolder = "user_data\\challenge\\";
  std::string challenge = "user_data\\challenge\\Challenge.dat";
  std::string freeFolder = "user_data\\free\\";
  std::string option = "user_data\\Option.dat";
  std::string keyConfig = "user_data\\KeyConfig.dat";
  std::string boot = "user_data\\Boot.dat";
  std::string window = "user_data\\Window.dat";
  std::string replayFolder = "user_data\\rpl4\\";
};

// The factory copy of a working path: "data\..." becomes "default\...".
std::string FactoryCopy(std::string_view workingPath);

// Sets the project folder (the current folder by default) and the path table.
// `userRoot` is where "user_data\..." lives: the project folder itself unless the
// project is installed read-only and the player writes elsewhere.
void InitPaths(const std::filesystem::path& projectRoot = ".", const std::filesystem::path& userRoot = {});
const cPaths& Paths();
platform::cProjectFolder& ProjectFolder();
// The folder that holds a data path: the user folder for "user_data\...".
platform::cProjectFolder& FolderFor(std::string_view cp932Path);

// The file on disk that a project-relative data path names: the existing file
// matched without regard to case, else where it would be created. A path that
// leaves the project folder gives "err", which no load finds.
std::filesystem::path ProjectFile(std::string_view cp932Path);

// "user_data\story\StoryNN.dat" for a save slot (slot 3 is Story03.dat).
std::string StorySavePath(int slot);

// Creates the project's folders; one that exists in another case is kept.
void CreateFolders();

// When data\ is missing and default\ exists, asks whether to create the data
// and copies default\ to data\. A failed copy removes what it created.
bool EnsureProjectData();

}  // namespace m4::data
