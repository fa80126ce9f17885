// Shared by the tests of column lists, type lists, templates and source lists: a table over an
// in-memory sheet with the given header, files written on the fly, captured messages.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../source/fake_book.h"
#include "platform/messages.h"

namespace tabrix::testing {

inline SourceTable* TableWithHeader(const std::vector<std::string>& header) {
    settings.firstRowHeader = 1;
    auto book = std::make_unique<FakeBook>();
    book->AddSheet().Row(0, header).Row(1, std::vector<std::string>(header.size(), "x"));
    SourceTable* table = TableOverFake(std::move(book));
    settings.firstRowHeader = 0;
    return table;
}

inline std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> Texts(const ItemList<TextBuffer>& list) {
    std::vector<std::string> out;
    for (auto* n = list.first; n; n = n->next)
        out.push_back(n->item->data);
    return out;
}

// Collects the messages shown while it lives.
class MessageCatcher {
  public:
    MessageCatcher()
        : previous_(SetMessageHandler([this](const std::string& t) { messages.push_back(t); })) {}
    ~MessageCatcher() { SetMessageHandler(previous_); }
    std::vector<std::string> messages;

  private:
    MessageHandler previous_;
};

// The settings lists these readers fill, emptied before and after each test.
class ListFileTest : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        ClearTables();
    }
    template <typename T>
    static void Empty(ItemList<T>& list, typename ItemList<T>::ReleaseFunction release) {
        list.Clear();
        list.Init(release);
    }
    static void Reset() {
        Empty(settings.columnNames, DeleteItem<TextBuffer>);
        Empty(settings.columnNewNames, DeleteItem<TextBuffer>);
        Empty(settings.sourceFileList, DeleteItem<TextBuffer>);
        Empty(settings.typeList, DeleteItem<ColumnInfo>);
        settings.excludeListed = 0;
        settings.columnOrderCount = 0;
    }
};

}  // namespace tabrix::testing
