// Parse throughput of the XML document against pugixml's parse of the same buffer, on a
// CONFIG.xml-sized document and on generated 1 MB and 20 MB documents of four shapes.
// Counters: MB/s (bytes_per_second), elements, and for CXmlDoc the index bytes per element.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <string>

#include "tests/xml/xml_generated_documents.h"
#include "xml/xml_doc.h"

namespace {

// Registers pairs of benchmarks that parse the same text once with CXmlDoc and once with pugixml:
// every shape at 1 MB and 20 MB, and only the config shape at the small size. Document generates
// each text once and keeps it in a static cache, so generation stays outside the timed loops. The
// CXmlDoc run reuses one document object across iterations and reads its index size after the
// loop. The pugixml run builds a fresh document each iteration and counts elements once, with
// timing paused.
const char* ShapeName(xmlgen::Shape shape)
{
    switch (shape) {
    case xmlgen::Shape::ConfigLike: return "config";
    case xmlgen::Shape::DeepNesting: return "deep";
    case xmlgen::Shape::AttributeHeavy: return "attributes";
    case xmlgen::Shape::TextHeavy: return "text";
    }
    return "?";
}

const std::string& Document(xmlgen::Shape shape, std::size_t bytes)
{
    // Rows are indexed by the shape's integer value, so the four shapes must map to 0 to 3.
    static std::string cache[4][3];
    // Sizes map to slots, for example 1000 to 0, 1u << 20 (1048576) to 1, and 20u << 20 to 2.
    const int sizeSlot = bytes < 4096 ? 0 : bytes < (2u << 20) ? 1 : 2;
    std::string& text = cache[static_cast<int>(shape)][sizeSlot];
    if (text.empty()) {
        text = xmlgen::ShapedDocument(shape, bytes);
    }
    return text;
}

void XmlDocLoad(benchmark::State& state, xmlgen::Shape shape, std::size_t bytes)
{
    const std::string& text = Document(shape, bytes);
    CXmlDoc doc;
    bool wellFormed = false;
    for (auto _ : state) {
        wellFormed = doc.LoadFromString(text);
        benchmark::DoNotOptimize(wellFormed);
    }
    // Only the last iteration's verdict is checked; a failure skips the counters.
    if (!wellFormed) {
        state.SkipWithError("document not well-formed");
        return;
    }
    // Records run from 1 to PosFree() - 1, so a PosFree() of 101 means 100 elements.
    const double elements = doc.PosFree() - 1;
    // Counts the index's capacity rather than the records in use, plus one pointer per segment
    // table entry.
    const double indexBytes = static_cast<double>(doc.Index().Capacity()) * sizeof(ElemRecord) +
                              static_cast<double>(doc.Index().SegmentTableSize()) * sizeof(void*);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["elements"] = elements;
    state.counters["index_bytes_per_element"] = indexBytes / elements;
}

void PugiLoad(benchmark::State& state, xmlgen::Shape shape, std::size_t bytes)
{
    const std::string& text = Document(shape, bytes);
    std::size_t elements = 0;
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
        if (!result) {
            state.SkipWithError("pugixml refused the document");
            return;
        }
        benchmark::DoNotOptimize(doc.first_child());
        // The tree walk runs only while elements is still zero, so normally just once.
        if (elements == 0) {
            state.PauseTiming();
            struct Counter : pugi::xml_tree_walker {
                std::size_t count = 0;
                bool for_each(pugi::xml_node& node) override
                {
                    count += node.type() == pugi::node_element;
                    return true;
                }
            } counter;
            doc.traverse(counter);
            elements = counter.count;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["elements"] = static_cast<double>(elements);
}

void RegisterAll()
{
    const xmlgen::Shape shapes[] = {xmlgen::Shape::ConfigLike, xmlgen::Shape::DeepNesting,
                                    xmlgen::Shape::AttributeHeavy, xmlgen::Shape::TextHeavy};
    const struct {
        const char* name;
        std::size_t bytes;
    } sizes[] = {{"1KB", 1000}, {"1MB", 1u << 20}, {"20MB", 20u << 20}};
    for (const auto& size : sizes) {
        for (xmlgen::Shape shape : shapes) {
            if (size.bytes < 4096 && shape != xmlgen::Shape::ConfigLike) {
                continue;  // the small size stands for the configuration document only
            }
            const std::string suffix = std::string(ShapeName(shape)) + "/" + size.name;
            // Names look like "CXmlDoc_Load/config/1KB".
            benchmark::RegisterBenchmark(("CXmlDoc_Load/" + suffix).c_str(), XmlDocLoad, shape, size.bytes)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("Pugixml_Load/" + suffix).c_str(), PugiLoad, shape, size.bytes)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// The comma expression calls RegisterAll during static initialisation, before main runs the
// benchmarks.
const int kRegistered = (RegisterAll(), 0);

}  // namespace

BENCHMARK_MAIN();
