#include "spreadsheet/xlsx/row_splitter.h"

#include <algorithm>
#include <cstring>

namespace tabrix {

long LineBreaks(const char* data, std::size_t size) {
    long lines = 0;
    const char* end = data + size;
    while (data < end) {
        const void* found = std::memchr(data, '\n', static_cast<std::size_t>(end - data));
        if (found == nullptr)
            break;
        ++lines;
        data = static_cast<const char*>(found) + 1;
    }
    return lines;
}

RowSplitter::RowSplitter(Sink& sink, std::size_t runBytes, std::size_t maxRunBytes)
    : sink_(sink), runBytes_(runBytes), maxRunBytes_(maxRunBytes) {}

int RowSplitter::Forward(const char* data, std::size_t size) {
    if (size == 0)
        return 1;
    const long lines = LineBreaks(data, size);
    if (!inRows_) {
        line_ += lines;
        return sink_.Outer(data, size);
    }
    if (!runOpen_) {
        runOpen_ = true;
        runLine_ = line_;
        runSize_ = 0;
    }
    line_ += lines;
    runSize_ += size;
    if (runSize_ > maxRunBytes_) {
        tooLong_ = true;
        return 0;
    }
    return sink_.Rows(data, size);
}

int RowSplitter::Feed(const char* data, std::size_t size) {
    const char* p = data;
    const char* end = data + size;
    const char* from = data;  // first byte not yet forwarded
    auto flush = [&](const char* upto) {
        int ok = Forward(from, static_cast<std::size_t>(upto - from));
        from = upto;
        return ok;
    };
    // After the '>' at p: a child of sheetData that ends here is a place to cut a run.
    auto markupEnded = [&]() {
        state_ = kText;
        if (inRows_ && depth_ == 0) {
            if (!flush(p + 1))
                return 0;
            if (runOpen_ && runSize_ >= runBytes_) {
                runOpen_ = false;
                if (!sink_.EndRun(runLine_))
                    return 0;
            }
        }
        return 1;
    };

    while (p < end) {
        char c = *p;
        switch (state_) {
            case kText: {
                const void* lt = std::memchr(p, '<', static_cast<std::size_t>(end - p));
                if (lt == nullptr) {
                    p = end;
                    continue;
                }
                p = static_cast<const char*>(lt);
                if (inRows_ && depth_ == 0) {
                    // Hold the '<' until the next byte says whether sheetData ends here.
                    if (!flush(p))
                        return 0;
                    from = p + 1;
                    heldLt_ = true;
                }
                state_ = kLt;
                break;
            }
            case kLt:
                if (heldLt_) {
                    heldLt_ = false;
                    if (c == '/') {
                        if (runOpen_) {
                            runOpen_ = false;
                            if (!sink_.EndRun(runLine_))
                                return 0;
                        }
                        inRows_ = false;
                        depth_ = outerDepth_;
                    }
                    if (!Forward("<", 1))
                        return 0;
                    from = p;
                }
                if (c == '/') {
                    state_ = kEndTag;
                } else if (c == '!') {
                    state_ = kBang;
                } else if (c == '?') {
                    state_ = kPi;
                    marks_ = 0;
                } else {
                    state_ = kTagName;
                    name_.clear();
                    continue;  // the byte is the name's first
                }
                break;
            case kBang:
                marks_ = 0;
                state_ = c == '-' ? kComment : c == '[' ? kCData : kDecl;
                break;
            case kComment:
                if (c == '-') {
                    ++marks_;
                } else if (c == '>' && marks_ >= 2) {
                    if (!markupEnded())
                        return 0;
                } else {
                    marks_ = 0;
                }
                break;
            case kCData:
                if (c == ']') {
                    ++marks_;
                } else if (c == '>' && marks_ >= 2) {
                    if (!markupEnded())
                        return 0;
                } else {
                    marks_ = 0;
                }
                break;
            case kPi:
                if (c == '>' && marks_) {
                    if (!markupEnded())
                        return 0;
                } else {
                    marks_ = c == '?';
                }
                break;
            case kDecl:
                if (c == '>' && !markupEnded())
                    return 0;
                break;
            case kTagName: {
                const char* q = p;
                while (q < end && *q != ' ' && *q != '\t' && *q != '\n' && *q != '\r' &&
                       *q != '/' && *q != '>') {
                    ++q;
                }
                if (!inRows_) {
                    name_.append(p, static_cast<std::size_t>(std::min<std::ptrdiff_t>(
                                        q - p, 64 - static_cast<std::ptrdiff_t>(name_.size()))));
                }
                p = q;
                if (q < end) {
                    state_ = kTag;
                    quote_ = 0;
                    last_ = 0;
                }
                continue;
            }
            case kTag:
                if (quote_) {
                    // Attribute values are the bulk of a tag: skip to the closing quote.
                    const void* q = std::memchr(p, quote_, static_cast<std::size_t>(end - p));
                    if (q == nullptr) {
                        p = end;
                        continue;
                    }
                    p = static_cast<const char*>(q);
                    quote_ = 0;
                    last_ = *p;  // the closing quote: "/>" cannot follow inside the value
                    break;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '>') {
                    bool empty = last_ == '/';
                    if (inRows_) {
                        if (!empty)
                            ++depth_;
                    } else if (!empty) {
                        std::size_t colon = name_.rfind(':');
                        std::string_view local(name_);
                        if (colon != std::string::npos)
                            local.remove_prefix(colon + 1);
                        if (depth_ == 1 && local == "sheetData") {
                            if (!flush(p + 1))
                                return 0;
                            outerDepth_ = depth_ + 1;
                            depth_ = 0;
                            inRows_ = true;
                            state_ = kText;
                            if (stopAtRows_) {
                                rowsStarted_ = true;
                                rowsAt_ = static_cast<std::size_t>(p + 1 - data);
                                return 1;
                            }
                            break;
                        }
                        ++depth_;
                    }
                    if (!markupEnded())
                        return 0;
                    break;
                }
                last_ = c;
                break;
            case kEndTag: {
                const void* q = std::memchr(p, '>', static_cast<std::size_t>(end - p));
                if (q == nullptr) {
                    p = end;
                    continue;
                }
                p = static_cast<const char*>(q);
                --depth_;
                if (!markupEnded())
                    return 0;
                break;
            }
        }
        ++p;
    }
    return flush(end);
}

int RowSplitter::Finish() {
    if (heldLt_) {
        heldLt_ = false;
        if (!Forward("<", 1))
            return 0;
    }
    if (runOpen_) {
        runOpen_ = false;
        if (!sink_.EndRun(runLine_))
            return 0;
    }
    return 1;
}

}  // namespace tabrix
