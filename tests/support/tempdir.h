// A fresh temporary directory as the current directory for each test, a
// state directory of its own ($XDG_STATE_HOME, so that nothing reaches the
// real home), and message boxes answered with their first button and
// recorded.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <string>

// Where two byte strings first differ, for readable failures.
std::string firstDifference(const QByteArray& a, const QByteArray& b);

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const;
    QByteArray readFile(const std::string& name) const;
    void writeFile(const std::string& name, const QByteArray& bytes) const;
    bool exists(const std::string& name) const;
    void emptyDir() const;   // removes every file of the directory

    // The file of deleted notes for the test's directory.
    std::string deletedNotesPath() const;

    QTemporaryDir dir_;
    QTemporaryDir stateDir_;
    std::string oldCwd_;
};
