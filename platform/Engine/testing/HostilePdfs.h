// Small PDF files that cost a reader much: a content stream flooding one operator with operands,
// an array of millions of numbers, a stream that inflates to a gigabyte, forms drawing one another
// over and over. Made by the tests, header only (zlib and the minimal PDF writer).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "../../../src/PelmObjects/testing/MinimalPdf.h"

namespace EngineTesting {

// The deflated bytes of `repeat` copies of `body` between `head` and `tail`, deflated as they are
// made (a gigabyte of content never stands in memory).
inline std::string DeflatedRepeat(const std::string& head, const std::string& body, size_t repeat,
                                  const std::string& tail)
{
    z_stream stream{};
    deflateInit(&stream, 9);
    std::string out;
    std::vector<unsigned char> chunk(1 << 16);
    auto feed = [&](const std::string& text, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        do {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            deflate(&stream, flush);
            out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
    };
    feed(head, Z_NO_FLUSH);
    // The body many times over, a megabyte at a time.
    std::string block;
    const size_t perBlock = std::max<size_t>(1, (1 << 20) / std::max<size_t>(1, body.size()));
    for (size_t i = 0; i < perBlock; i++)
        block += body;
    for (size_t left = repeat; left > 0;) {
        const size_t now = std::min(left, perBlock);
        feed(now == perBlock ? block : block.substr(0, now * body.size()), Z_NO_FLUSH);
        left -= now;
    }
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// A stream object of the deflated bytes, with the dictionary's further entries.
inline std::string DeflatedStream(const std::string& deflated, const std::string& entries = "")
{
    return "<< /Length " + std::to_string(deflated.size()) + " /Filter /FlateDecode " + entries + " >>\nstream\n" +
           deflated + "\nendstream";
}

// A one-page PDF of a US letter page whose content is object 4, with the page's resources (a
// dictionary's inside) and further objects numbered from 5 on.
inline std::string OnePagePdf(const std::string& contentObject, const std::string& resources = "",
                              const std::vector<std::string>& objects = {})
{
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << " + resources + " >> /Contents 4 0 R >>",
        contentObject,
    };
    bodies.insert(bodies.end(), objects.begin(), objects.end());
    return PObjTesting::PdfOfObjects(bodies);
}

// `count` numbers before one operator (25 million: 50 MB of content in some 50 KB).
inline std::string OperandFloodPdf(size_t count)
{
    return OnePagePdf(DeflatedStream(DeflatedRepeat("", "0 ", count, "g 10 10 100 100 re f")));
}

// One array of `count` numbers shown as text.
inline std::string ArrayFloodPdf(size_t count)
{
    return OnePagePdf(DeflatedStream(DeflatedRepeat("BT /F 12 Tf [", "0 ", count, "] TJ ET")),
                      "/Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>");
}

// A content stream that inflates to `megabytes` of comments.
inline std::string InflatingPdf(size_t megabytes)
{
    const std::string line(1023, ' ');
    return OnePagePdf(DeflatedStream(DeflatedRepeat("0.5 g\n", "%" + line.substr(1) + "\n", megabytes * 1024, "10 10 100 100 re f")));
}

// `megabytes` of drawing: page-sized grey squares filled one over another.
inline std::string DrawingFloodPdf(size_t megabytes)
{
    const std::string fill = "0.5 g 10 10 590 770 re f\n";  // 25 bytes
    return OnePagePdf(DeflatedStream(DeflatedRepeat("", fill, megabytes * (1 << 20) / fill.size(), "")));
}

// Forms 5 to 4 + `depth`, each drawing the next `draws` times (the last fills a small square): the
// page draws the last form draws^(depth - 1) times.
inline std::string FormTreePdf(int depth, int draws)
{
    std::vector<std::string> forms;
    for (int level = 0; level < depth; level++) {
        const int form = 5 + level;
        std::string content = "0.5 g 10 10 5 5 re f";
        if (level + 1 < depth)
            for (int i = 0; i < draws; i++)
                content += " /Fm Do";
        const std::string next = level + 1 < depth ? "/XObject << /Fm " + std::to_string(form + 1) + " 0 R >>" : "";
        forms.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << " + next + " >> /Length " +
                        std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    const std::string page = "/Fm Do";
    return OnePagePdf("<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream",
                      "/XObject << /Fm 5 0 R >>", forms);
}

}  // namespace EngineTesting
