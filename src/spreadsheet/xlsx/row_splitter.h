// Cuts a worksheet part, as it streams, into the part without its rows and runs of whole rows,
// so that several XML parsers can read the rows at once. It only tracks what decides where an
// element starts and ends (tags and their quoted attribute values, comments, CDATA sections,
// processing instructions); each piece is still parsed, and checked, in full by a parser.
//
// The bytes of <sheetData>'s children go to Rows(), in runs cut after a child that ends at
// least `runBytes` into the run; EndRun() closes each run. Everything else, the sheetData start
// and end tags included, goes to Outer(), so that Outer's bytes form the whole part with an
// empty sheetData. The input must be UTF-8 (or ASCII): the caller checks the declaration.
#pragma once

#include <cstddef>
#include <string>

namespace tabrix {

// The line feeds in data[0, size), which a worksheet has few of: memchr skips the stretches
// between them several times faster than a byte-wise count.
long LineBreaks(const char* data, std::size_t size);

class RowSplitter {
  public:
    class Sink {
      public:
        virtual ~Sink() = default;
        // Each returns 1 to go on, 0 to stop (the splitter then returns 0 too).
        virtual int Outer(const char* data, std::size_t size) = 0;
        virtual int Rows(const char* data, std::size_t size) = 0;
        // The run that began on line `firstLine` of the part is complete.
        virtual int EndRun(long firstLine) = 0;
    };

    RowSplitter(Sink& sink, std::size_t runBytes, std::size_t maxRunBytes);

    // Feeds the next bytes. Returns 1, or 0 when the sink stopped or a run would pass
    // maxRunBytes (a row that large is better read by one streaming parser: TooLong() says so).
    int Feed(const char* data, std::size_t size);
    // Ends the input; closes a run left open (the part then lacks its end tags, which the outer
    // parser reports).
    int Finish();

    bool TooLong() const { return tooLong_; }

    // Makes Feed return as soon as sheetData's start tag has gone to Outer(): RowsStarted()
    // then says so and RowsAt() is the offset in the piece fed where the rows begin.
    void StopWhenRowsStart() { stopAtRows_ = true; }
    bool RowsStarted() const { return rowsStarted_; }
    std::size_t RowsAt() const { return rowsAt_; }
    // Makes a new splitter go on where such a stop left off: inside sheetData's content, at
    // the document depth and on the line the stopped one reached.
    void ContinueRowsOf(const RowSplitter& stopped) {
        inRows_ = true;
        depth_ = 0;
        outerDepth_ = stopped.outerDepth_;
        line_ = stopped.line_;
    }
    long Line() const { return line_; }

  private:
    enum State {
        kText,
        kLt,       // after '<'
        kBang,     // after "<!"
        kComment,  // inside <!-- -->
        kCData,    // inside <![CDATA[ ]]>
        kDecl,     // inside another <! ... >
        kPi,       // inside <? ?>
        kTagName,  // the name of a start tag
        kTag,      // the rest of a start tag
        kEndTag,   // inside </...>
    };

    int Forward(const char* data, std::size_t size);
    int CloseTag(bool isEnd, bool isEmpty);

    Sink& sink_;
    std::size_t runBytes_;
    std::size_t maxRunBytes_;
    State state_ = kText;
    bool inRows_ = false;  // inside sheetData's content
    bool heldLt_ = false;  // a '<' at row depth 0 not yet forwarded
    char quote_ = 0;       // the quote of an attribute value being read
    char last_ = 0;        // the previous byte of the tag (for "/>")
    int marks_ = 0;        // dashes or brackets counted at the end of a comment / CDATA
    long depth_ = 0;       // element depth: of the document outside, of sheetData inside
    long outerDepth_ = 0;  // the document's depth inside sheetData
    std::string name_;     // start tag name (bounded) while outside the rows
    std::size_t runSize_ = 0;
    long line_ = 1;
    long runLine_ = 1;
    bool runOpen_ = false;
    bool tooLong_ = false;
    bool stopAtRows_ = false;
    bool rowsStarted_ = false;
    std::size_t rowsAt_ = 0;
};

}  // namespace tabrix
