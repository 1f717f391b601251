#pragma once
// The sample game's sound effects (WAV) and music (standard MIDI and Ogg),
// synthesised and composed from fixed data.
#include <filesystem>

bool WriteSampleSounds(const std::filesystem::path& out);
