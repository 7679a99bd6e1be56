#pragma once

#include <QString>

#include <functional>
#include <string>

class CKSLanHandle;
class QWidget;

// The frame of a screenshot program, run by hand (under Xvfb for real windows) so that
// a person can look at cut texts, missing glyphs and layout:
//   <program> <data folder> <output folder>
struct tagScreenshotRun {
    std::string data; // the data folder (language files, pictures)
    QString out;      // where the pictures go
};

// Reads the arguments; prints the usage and gives false when they are missing.
bool ParseScreenshotArgs(int argc, char** argv, tagScreenshotRun& run);

// Calls shoot once per shipped language with the store set to it and the suffix of
// its pictures ("_EN", "_CN").
void ForEachShippedLanguage(const tagScreenshotRun& run,
                            const std::function<void(CKSLanHandle&, const QString&)>& shoot);

// Shows the widget, lets it lay out and saves it as <folder>/<name>.png.
void SaveScreenshot(QWidget& widget, const QString& folder, const QString& name);
