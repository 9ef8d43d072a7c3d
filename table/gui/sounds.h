// The game's two short sounds (a join and a win), played through Qt
// Multimedia. Playing never waits for the sound, and a machine without an
// audio output plays nothing and shows nothing.
#pragma once

#include <string>

class QSoundEffect;

// A sound from a WAV file of 8- or 16-bit PCM samples (what the player can
// decode); null, with one line in the log, when the file is missing or is no
// such WAV (a cut or damaged file would never finish loading).
QSoundEffect *createSystemSound(const std::string &path);
// Plays the sound from its start (a sound still playing starts again) and
// returns at once; nothing for null or while no audio output exists.
void playSystemSound(QSoundEffect *sound);
// Stops and frees the sound; the pointer becomes null.
void disposeSystemSound(QSoundEffect *&sound);

// Whether the file is a RIFF WAVE of 8- or 16-bit PCM with its whole data
// chunk present; *why says what is wrong when it is not.
bool isPlayableWav(const std::string &path, std::string *why = nullptr);
