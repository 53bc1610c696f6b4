#pragma once

#include "config/Prompts.h"

#include <QString>

#include <functional>

namespace brx {

class TApplicationOption;

inline constexpr char ApplicationTitle[] = "Brennox Duplicate Finder";
inline constexpr char ApplicationVersion[] = "3.7.3";
inline constexpr char SaveSessionChangesText[] = "Save session changes ?";
inline constexpr char SessionFileFilter[] = "BRX File (*.brx)";
inline constexpr char SessionFileExtension[] = ".brx";

// The session the main window works on: its file (empty while unnamed) and
// whether it differs from that file.
struct TSessionState
{
    QString fileName;
    bool unsaved = false;
    bool locked = false; // the search page holds a finished search

    bool operator==(const TSessionState &) const = default;
};

// The main window's caption: "Brennox Duplicate Finder 3.7.3" followed by
// " <Unsaved Session>" for an unnamed session, else " <" + the file name +
// "*>" with unsaved changes or " <" + the file name + ">" without.
QString SessionCaption(const TSessionState &state);

// Writes the session to a path; false with a message when it failed.
using TSessionWriter = std::function<bool(const QString &path, QString *errorText)>;

// The shared save dialog: the chosen name with defaultExtension (".brx")
// appended when it has none; asks before replacing an existing file. Empty
// when cancelled.
QString ChooseSaveFile(
    IPrompts &prompts, const QString &title, const QString &filter, const QString &defaultExtension);
// The save dialog of the session commands.
QString ChooseSessionSaveFile(IPrompts &prompts);

// Asks whether unsaved changes are to be saved before the session is
// discarded: No without asking when nothing is unsaved or the question is
// switched off (isSaveSessionWarning, cleared by "Always answer No"). Yes
// saves (asking for a file name first when the session is unnamed, which
// then becomes the session's name) and answers Yes only when the session was
// written; a cancelled dialog or a failed write (shown as an error) answer
// Cancel, so the caller keeps the session.
PromptButton ConfirmSave(
    TSessionState &state, TApplicationOption &options, IPrompts &prompts, const TSessionWriter &write);

} // namespace brx
