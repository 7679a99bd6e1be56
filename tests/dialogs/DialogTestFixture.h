#pragma once

#include "DialogBase.h"
#include "KSLanHandle.h"
#include "ShippedLanguage.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// A language store on the shipped language files with a settings file of the test's
// own, and message boxes answered by the test instead of shown.
class DialogTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        m_settings = m_temp.filePath("setting.ini").toStdString();
        LoadShippedLanguage(m_lan, m_settings);
        ASSERT_NE(m_lan.CurrentLanguage(), nullptr);
        CDialogBase::SetMessageBoxHook([this](const QString& text, QMessageBox::StandardButtons) {
            m_messages.push_back(text.toStdString());
            return m_answer;
        });
    }
    void TearDown() override { CDialogBase::SetMessageBoxHook(nullptr); }

    std::string Text(const char* key) const { return m_lan.LoadIniString(key); }

    QTemporaryDir m_temp;
    std::string m_settings;
    CKSLanHandle m_lan;
    std::vector<std::string> m_messages;
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};
