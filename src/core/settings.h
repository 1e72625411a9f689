#pragma once
// The settings file tavrelsvr.ini, section "settings": beside the executable,
// or per user where the executable's folder cannot be written.
#include <cstdint>
#include <optional>
#include <string>

namespace tavrel {

inline constexpr const char *SettingsSection = "settings";

// Where the settings live, decided from facts the platform gathers.
struct SettingsFolderFacts {
    std::string programDir;        // the executable's folder, ending in "/"
    bool programDirWritable = false;
    std::string userDir;           // the per-user settings folder, ending in "/"
    bool userFileExists = false;   // a tavrelsvr.ini (any letter case) is there
    bool programFileExists = false;   // one beside the program
};

// The folder whose tavrelsvr.ini the saver, the dialog and the live apply all
// use: the per-user folder once its file exists; else the program's folder
// where the user may write there (a copy run from its build or home folder);
// else the per-user folder (an installed copy in a system folder).
std::string settingsFolder(const SettingsFolderFacts &facts);

// Whether the per-user file starts as a copy of the one beside the program:
// the first time the per-user folder is chosen while the program's folder
// holds a file (settings an installer or an administrator put there). A
// per-user file that is there is never overwritten.
bool seedsUserFile(const SettingsFolderFacts &facts);

// The saver window's working values. Their initial values are those the window
// has before any file is read: interval 50 ms, step 1, every flag false.
struct SaverSettings {
    std::uint32_t interval = 50;   // Timer2, milliseconds; 0 never ticks
    std::int32_t ScrollStep = 1;   // pixels added per tick, may be negative
    bool TopicJump = false;
    bool ResumeFromLast = false;
    bool FitScreenWidth = false;
    bool ShowLatin = false;
    bool ShowEnglish = false;
};

// Reader of the saver window's set-up step. When the file is absent nothing
// changes. Otherwise the flags are read and stored first, then speed is converted
// into interval, then pixels into ScrollStep; a conversion error is thrown at that
// point, so the values stored before it stay stored. A file over
// IniFile::MaxFileSize throws FileTooLargeError before anything is stored.
void readSaverSettings(const std::string &programDir, SaverSettings &values);

// The settings dialog's controls, as text and ticks.
struct DialogSettings {
    std::string speed = "50";
    std::string pixels = "1";
    bool topic = false;
    bool resume = true;
    bool fixed = false;
    bool latin = false;
    bool english = false;
    // The idle time after which the saver starts by itself, in whole minutes;
    // read and written by the controller (the file keeps seconds).
    std::string idleMinutes = "10";
};

// Reader of the dialog's activation: fills every field from the file when it is
// present (absent keys give empty text and unticked boxes); leaves all as they
// are when the file is absent. Never throws for a damaged file; a file over
// IniFile::MaxFileSize throws FileTooLargeError and changes nothing.
void readDialogSettings(const std::string &programDir, DialogSettings &values);

// Writer of the dialog's OK: the seven keys in order, texts exactly as typed,
// flags as "1"/"0", then the idle time in seconds when given, in one
// replacement of the file. Throws WriteError when it cannot be written.
void writeDialogSettings(const std::string &programDir, const DialogSettings &values,
                         std::optional<int> idleSeconds = std::nullopt);

} // namespace tavrel
