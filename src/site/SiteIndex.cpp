/*
 * Writes index.html: a SitePage holds the heading, the six empty list sections, the search form
 * and a JSON script tag whose content is a placeholder. The page is split at that placeholder and
 * the data of all six lists is streamed between the two halves. Output goes through BlockWriter
 * into a QSaveFile, which replaces the file only on commit, so a failed write leaves no partial
 * index.
 */
#include "SiteIndex.h"

#include "DB.h"
#include "SitePage.h"
#include "SiteRows.h"
#include "SiteText.h"

#include <QSaveFile>

namespace Tessora {

namespace {

// Where the JSON goes into the page's markup; no escaped library text can
// contain it.
const char* const DataMark = "<!--site-data-->";

// Writes text to a file in blocks, so that the JSON never sits in memory
// whole.
class BlockWriter
{
public:
    // Does not own the file; the caller's QSaveFile must outlive it.
    explicit BlockWriter(QSaveFile* file) : m_file(file) {}
    ~BlockWriter() { flush(); }

    BlockWriter& operator<<(const QString& text)
    {
        m_block += text.toUtf8();
        // Only QString output flushes, once the block passes 64 KiB; the short pieces wait for the
        // next string or flush().
        if (m_block.size() > BlockSize)
            flush();
        return *this;
    }
    BlockWriter& operator<<(const char* text)
    {
        m_block += text;
        return *this;
    }
    BlockWriter& operator<<(int value)
    {
        m_block += QByteArray::number(value);
        return *this;
    }
    void flush()
    {
        // A short or failed write sets failed for good; the block is dropped either way.
        if (!m_block.isEmpty() && m_file->write(m_block) != m_block.size())
            m_failed = true;
        m_block.clear();
    }
    bool failed() const { return m_failed; }

private:
    static constexpr int BlockSize = 1 << 16;
    QSaveFile* m_file;
    QByteArray m_block;
    bool m_failed = false;
};

QString jsonValue(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::QString)
        return SiteText::json(value.toString());
    return QString::number(value.toDouble());
}

// "[a,b,c]" of the first column of the rows of sql for id.
void idList(BlockWriter& out, DB* db, const QString& sql, int id)
{
    // Runs sql with id as its one bound value; no rows give [].
    out << "[";
    SiteRows rows(db, sql, {id});
    for (bool first = true; rows.next(); first = false)
        out << (first ? "" : ",") << rows.id(0);
    out << "]";
}

// Morphology Id -> how many rows of a part it has.
QHash<int, int> partCounts(DB* db, const QString& join)
{
    // Counts the joint rows, after join, per morphology; a morphology with none has no entry, and
    // value() later reads it as 0.
    QHash<int, int> counts;
    SiteRows rows(db, QStringLiteral("SELECT Joint.Morphology, COUNT(*) FROM Joint %1 GROUP BY "
                                     "Joint.Morphology")
                          .arg(join));
    while (rows.next())
        counts.insert(rows.id(0), rows.id(1));
    return counts;
}

// One list: each row's columns of sql as a JSON array, then what more() adds.
template <typename More>
void list(BlockWriter& out, DB* db, const char* key, const QString& sql, int columns, More more)
{
    // Each row starts with its Id as an int, then the other columns as JSON values, then what
    // more() appends inside the same array, e.g. a treatment row gives [3,"Heat"].
    out << "\"" << key << "\":[";
    SiteRows rows(db, sql);
    for (bool first = true; rows.next(); first = false) {
        // Each row goes on its own line, with a comma before all but the first.
        out << (first ? "\n[" : ",\n[") << rows.id(0);
        for (int column = 1; column < columns; ++column)
            out << "," << jsonValue(rows.value(column));
        more(rows.id(0));
        out << "]";
    }
    out << "]";
}

void writeData(BlockWriter& out, DB* db, const QHash<int, QList<int>>& usedMorphologies)
{
    // One object with six lists, in the order of the index's sections.
    out << "{";
    list(out, db, "experiments",
         QStringLiteral("SELECT Id, Name, Species, Manipulation, Publication FROM Experiment "
                        "ORDER BY Id"),
         5, [&](int id) {
             // An experiment row ends with two arrays: its treatments, then the morphologies of
             // its result sets.
             out << ",";
             idList(out, db,
                    QStringLiteral("SELECT Treatment FROM ExperimentTreatment WHERE Experiment = "
                                   "? ORDER BY Id"),
                    id);
             out << ",";
             idList(out, db,
                    QStringLiteral("SELECT ResultantMorphology.Morphology FROM ResultSet INNER "
                                   "JOIN ResultantMorphology ON ResultantMorphology.ResultSet = "
                                   "ResultSet.Id WHERE ResultSet.Experiment = ? ORDER BY "
                                   "ResultSet.Id, ResultantMorphology.Id"),
                    id);
         });
    out << ",\n";
    list(out, db, "manipulations",
         QStringLiteral("SELECT Manipulation.Id, Category.Name, Manipulation.Name FROM "
                        "Manipulation LEFT JOIN Category ON Manipulation.Category = Category.Id "
                        "ORDER BY Manipulation.Id"),
         3, [&](int id) {
             out << ",[";
             bool first = true;
             // A manipulation without an entry in usedMorphologies gets [].
             for (const int morphology : usedMorphologies.value(id)) {
                 out << (first ? "" : ",") << morphology;
                 first = false;
             }
             out << "]";
         });
    out << ",\n";
    const QString link = QStringLiteral("INNER JOIN Link ON Link.FromJoint = Joint.Id ");
    // Counts of links, joints, digits and nerves, in that order; each morphology row appends them
    // in this order.
    const QList<QHash<int, int>> counts{
        partCounts(db, link), partCounts(db, QString()),
        partCounts(db, link + QStringLiteral("INNER JOIN Digit ON Digit.Link = Link.Id")),
        partCounts(db, link + QStringLiteral("INNER JOIN Nerve ON Nerve.Link = Link.Id"))};
    list(out, db, "morphologies",
         QStringLiteral("SELECT Morphology.Id, Category.Name, Morphology.Name FROM Morphology "
                        "LEFT JOIN Category ON Morphology.Category = Category.Id ORDER BY "
                        "Morphology.Id"),
         3, [&](int id) {
             // A morphology missing from a count writes 0.
             for (const QHash<int, int>& count : counts)
                 out << "," << count.value(id);
         });
    out << ",\n";
    list(out, db, "treatments", QStringLiteral("SELECT Id, Name FROM Treatment ORDER BY Id"), 2,
         [](int) {});
    out << ",\n";
    list(out, db, "species",
         QStringLiteral("SELECT Species.Id, Category.Name, Species.Name FROM Species LEFT JOIN "
                        "Category ON Species.Category = Category.Id ORDER BY Species.Id"),
         3, [](int) {});
    out << ",\n";
    list(out, db, "publications",
         QStringLiteral("SELECT Id, Title, URL, Year FROM Publication ORDER BY Id"), 4, [](int) {});
    out << "}";
}

struct ListSection
{
    const char* key;
    const char* title;
};

const ListSection Lists[] = {
    {"experiments", "Experiments"},   {"manipulations", "Manipulations"},
    {"morphologies", "Morphologies"}, {"treatments", "Treatments"},
    {"species", "Species"},           {"publications", "Publications"},
};

const char* const SearchForm = R"(<section id="search">
<h2>Search</h2>
<form id="search-form">
<select id="search-type" aria-label="Type">
<option>Experiments</option><option>Manipulations</option><option>Morphologies</option>
<option>Treatments</option><option>Species</option><option>Publications</option>
</select>
<span>with</span>
<select id="search-field" aria-label="Field"></select>
<select id="search-op" aria-label="Operator">
<option>containing</option><option>equal to</option><option>less than</option><option>greater than</option>
</select>
<input id="search-text" type="text" aria-label="Text">
<button type="submit">Search</button>
</form>
<div id="search-results"></div>
</section>
)";

} // namespace

bool SiteIndex::write(DB* db, const QString& fileName, const QString& siteTitle,
                      const QHash<int, QList<int>>& usedMorphologies, QString* error)
{
    SitePage page(siteTitle, siteTitle, 0);
    page.heading(1, siteTitle);
    page.append(QStringLiteral("<noscript><p>The lists and the search need JavaScript; every "
                               "element's page opens without it.</p></noscript>\n"));
    for (const ListSection& section : Lists)
        page.append(QStringLiteral("<section id=\"%1\">\n<h2>%2</h2>\n<div id=\"list-%1\"></div>\n"
                                   "</section>\n")
                        .arg(QLatin1String(section.key), QLatin1String(section.title)));
    page.append(QLatin1String(SearchForm));
    // The placeholder is swapped for the JSON when the file is written.
    page.append(QStringLiteral("<script type=\"application/json\" id=\"site-data\">%1</script>\n")
                    .arg(QLatin1String(DataMark)));
    const QString html = page.html();
    const qsizetype mark = html.indexOf(QLatin1String(DataMark));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    bool failed = false;
    {
        BlockWriter out(&file);
        // Text before the mark, then the JSON, then the text after it; e.g. with the mark at 900,
        // characters 0 to 899 go out, the data, then from 916, past the mark's 16 characters.
        out << html.left(mark);
        writeData(out, db, usedMorphologies);
        out << html.mid(mark + qsizetype(qstrlen(DataMark)));
        // Flushed here, not only in the destructor, so that failed() covers the last block.
        out.flush();
        failed = out.failed();
    }
    // On either a write error or a failed commit the QSaveFile is discarded and the old file, if
    // any, stays.
    if (failed || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace Tessora
