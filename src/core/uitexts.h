/*
 * Holds the user-visible wording as pointers to string literals, which last for the whole run and
 * need no freeing. Being inline constexpr, each is one object shared by every source file that
 * includes the header. Some strings are fragments or refer to other controls, so their spacing,
 * line breaks and wording depend on where they are shown.
 */
#pragma once
// The texts both front ends show in their windows and boxes, in one place.
namespace tavrel::uitext {

// The saver window.
inline constexpr const char *WindowTitle = "The Tavrel Veredidu";
// The adjacent literals join into one string, so each piece needs its own trailing space where a
// sentence runs on; the only line break is the \n after "scrolling."
inline constexpr const char *FirstCommentary =
    "Look at the Notes then click the tapestry and it will scroll. Click the scrollbar and it will stop "
    "scrolling.\nYou can scroll manually to any point on the tapestry and it will stop scrolling. Click on the "
    "tapestry and it will scroll again from the new point";
inline constexpr const char *FirstLatin = "Literal Latin";
inline constexpr const char *FirstEnglish = "Literal English";
inline constexpr const char *PositionLabel = "scroll position";
// Spells out the same web address as WebAddress instead of being built from it, so a change of
// address has to be made in both.
inline constexpr const char *LinkLine = "More tapestries to scroll at www.example.org/tavrel";
inline constexpr const char *CloseHint =
    "Close screensaver here. Normal mouse movement and key press closure is disabled";
inline constexpr const char *NotesHint = "Read instructions and notes and access settings";
inline constexpr const char *SettingsButton = "Settings";

// Message boxes: the program's own errors, and a failed start-up.
inline constexpr const char *ErrorTitle = "Tavrel.";
inline constexpr const char *StartupErrorTitle = "Application Error";
inline constexpr const char *InformationTitle = "Information";
inline constexpr const char *ScrNotFound = "Screensaver file Tavrel.scr not found";

// The settings dialog.
inline constexpr const char *SetupTitle = "Setup";
// Ends in a space and no line break, so the version follows directly on the second line.
inline constexpr const char *VersionPrefix = "Tavrel Works 2026\nVersion ";   // then ProgramVersion
inline constexpr const char *WebAddress = "www.example.org/tavrel";
inline constexpr const char *MailAddress = "support@example.org";
// The unit is milliseconds: a value of 1000 means one move a second. PixelsLabel carries on this
// sentence.
inline constexpr const char *DelayLabel = "Delay - How often the tapestry is moved in 1000ths of a sec";
inline constexpr const char *PixelsLabel = "by how many pixels";
inline constexpr const char *ContactLine =
    "If you have any problems, suggestions or praise please contact - click this line";
// The blanks at both ends are part of the text, here and in InstallLine, and count towards its
// width.
inline constexpr const char *ShortcutLine = "  Click to add a desktop shortcut  ";
inline constexpr const char *InstallLine = "  Click to install as current screensaver  ";
// "As set above" holds only while this box stands below the delay setting on the dialog.
inline constexpr const char *TopicBox =
    "Or check this box to jump from text topic to text topic after the delay as set above";
inline constexpr const char *ResumeBox = "Resume from last position";
inline constexpr const char *ResumeHint =
    "If this box is checked the Veredidu will resume from where it was when it was last displayed";
inline constexpr const char *FixedBox = "Fixed size/screen width";
// Describes the unchecked state first: fixed size is the normal display, and checking the box fits
// it to the screen.
inline constexpr const char *FixedHint =
    "The display normally is of a fixed size. Check this box to fit screen resolution";
inline constexpr const char *LatinBox = "Display Literal Latin";
inline constexpr const char *EnglishBox = "Display Literal English";
// Reads as one sentence with IdleUnit, the number of minutes standing between the two.
inline constexpr const char *IdleLabel = "Start as the screen saver after";
inline constexpr const char *IdleUnit = "minutes without input";
inline constexpr const char *OkButton = "OK";
inline constexpr const char *CancelButton = "Cancel";
inline constexpr const char *MakerName = "Tavrel Works";   // a label kept on the dialog, never shown
inline constexpr const char *ShortcutName = "Run Tavrel Veredidu";

} // namespace tavrel::uitext
