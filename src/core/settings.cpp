#include "core/settings.h"

#include "core/inifile.h"
#include "core/idledelay.h"
#include "core/inttext.h"

namespace tavrel {

namespace {

// ProgramDir ends with a separator; tolerate one without it.
std::string settingsPath(const std::string &programDir, const char *fileName)
{
    std::string path = programDir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + fileName;
}

// The three users spell the name differently; the case-blind lookup makes them one file.
constexpr const char *SaverFileName = "tavrelsvr.INI";
constexpr const char *DialogReadFileName = "tavrelsvr.ini";
constexpr const char *DialogWriteFileName = "tavrelsvr.INI";

const char *flagText(bool on) { return on ? "1" : "0"; }

} // namespace

std::string settingsFolder(const SettingsFolderFacts &facts)
{
    if (facts.userFileExists || !facts.programDirWritable)
        return facts.userDir;
    return facts.programDir;
}

bool seedsUserFile(const SettingsFolderFacts &facts)
{
    return !facts.userFileExists && facts.programFileExists && facts.userDir != facts.programDir
           && settingsFolder(facts) == facts.userDir;
}

void readSaverSettings(const std::string &programDir, SaverSettings &values)
{
    // One read of the file for all seven keys.
    const std::optional<IniText> ini = IniFile(settingsPath(programDir, SaverFileName)).load();
    if (!ini)
        return;
    const std::string speed = ini->readString(SettingsSection, "speed", "");
    const std::string pixels = ini->readString(SettingsSection, "pixels", "");
    values.TopicJump = flagFromText(ini->readString(SettingsSection, "topic jump", ""));
    values.ResumeFromLast = flagFromText(ini->readString(SettingsSection, "resume", ""));
    values.FitScreenWidth = flagFromText(ini->readString(SettingsSection, "fixed size", ""));
    values.ShowLatin = flagFromText(ini->readString(SettingsSection, "Latin", ""));
    values.ShowEnglish = flagFromText(ini->readString(SettingsSection, "English", ""));
    // A negative speed is its unsigned pattern: an interval of weeks.
    values.interval = static_cast<std::uint32_t>(StrToInt(speed));
    values.ScrollStep = StrToInt(pixels);
}

void readDialogSettings(const std::string &programDir, DialogSettings &values)
{
    const std::optional<IniText> ini = IniFile(settingsPath(programDir, DialogReadFileName)).load();
    if (!ini)
        return;
    values.speed = ini->readString(SettingsSection, "speed", "");
    values.pixels = ini->readString(SettingsSection, "pixels", "");
    values.topic = flagFromText(ini->readString(SettingsSection, "topic jump", ""));
    values.resume = flagFromText(ini->readString(SettingsSection, "resume", ""));
    values.fixed = flagFromText(ini->readString(SettingsSection, "fixed size", ""));
    values.latin = flagFromText(ini->readString(SettingsSection, "latin", ""));
    values.english = flagFromText(ini->readString(SettingsSection, "english", ""));
}

void writeDialogSettings(const std::string &programDir, const DialogSettings &values, std::optional<int> idleSeconds)
{
    // One atomic replacement for the seven keys: two dialogs saving at the same
    // moment each leave a whole file, never one that lost a key to the other.
    IniFile ini(settingsPath(programDir, DialogWriteFileName));
    IniKeyValues keys{{"speed", values.speed},
                      {"pixels", values.pixels},
                      {"topic jump", flagText(values.topic)},
                      {"resume", flagText(values.resume)},
                      {"fixed size", flagText(values.fixed)},
                      {"Latin", flagText(values.latin)},
                      {"English", flagText(values.english)}};
    if (idleSeconds)
        keys.emplace_back(IdleDelayKey, std::to_string(*idleSeconds));
    ini.writeStrings(SettingsSection, keys);
}

} // namespace tavrel
