// A fresh temporary directory as the current directory for each test, and
// message boxes answered with their first button and recorded.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <string>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const;
    QByteArray readFile(const std::string& name) const;
    void writeFile(const std::string& name, const QByteArray& bytes) const;
    bool exists(const std::string& name) const;

    QTemporaryDir dir_;
    std::string oldCwd_;
};
