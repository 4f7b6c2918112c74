/*
 * Writes the page of each element of an exported site, one element per call. SitePages keeps the
 * database, the output root, the site title, the figure source and the map from manipulation to
 * morphologies; the constructor also inverts that map, so a morphology page can list the
 * manipulations that start from it. Each write method reads the element by Id and fails with a
 * message when no row is found. Otherwise it builds a depth-1 SitePage from small lookups run
 * through SiteRows and saves it as root/folder/Id.html, the same path that path() gives to the
 * links between pages. Manipulations and morphologies share writeDrawn, which a DrawnKind record
 * steers.
 */
#include "SitePages.h"

#include "DB.h"
#include "SiteFigures.h"
#include "SitePage.h"
#include "SiteRows.h"
#include "SiteText.h"

namespace Tessora {

namespace {

// A number as the dialogs show it; nothing for NULL.
QString number(const QVariant& value)
{
    // QString::number's default format drops a zero fraction, so 3.0 prints as "3" and 2.5 as
    // "2.5".
    return value.isNull() ? QString() : QString::number(value.toDouble());
}

// <dt>term</dt><dd>markup</dd>
QString fact(const QString& term, const QString& markup)
{
    // Only the term is escaped; markup goes in as given, so callers pass HTML they have already
    // built or escaped.
    return QStringLiteral("<dt>%1</dt><dd>%2</dd>\n").arg(SiteText::html(term), markup);
}

QString figure(const QString& image, const QString& caption)
{
    // The image markup comes from SiteFigures and is inserted as it is; only the caption is
    // escaped.
    return QStringLiteral("<figure>%1<figcaption>%2</figcaption></figure>\n")
        .arg(image, SiteText::html(caption));
}

// A list of links to the pages of the rows of sql (columns Id, name), or a
// note that there are none.
QString linkList(DB* db, const SitePage& page, const char* kind, const QString& sql, int id,
                 const QString& none)
{
    QString items;
    // id is the statement's one bound value; column 0 gives the Id for the link path, and column 1
    // gives the link text.
    SiteRows rows(db, sql, {id});
    while (rows.next())
        items += QStringLiteral("<li>%1</li>\n")
                     .arg(page.anchor(SitePages::path(kind, rows.id(0)), rows.text(1)));
    // No rows yield the none paragraph instead of an empty <ul>.
    if (items.isEmpty())
        return QStringLiteral("<p>%1</p>\n").arg(SiteText::html(none));
    return QStringLiteral("<ul>\n%1</ul>\n").arg(items);
}

// A link to the page of a referenced element; a note when the reference
// leads nowhere (a damaged library).
QString reference(const SitePage& page, const char* kind, const QVariant& id, const QString& name)
{
    // NULL both when the row has no reference and when the LEFT JOIN found no row for it.
    if (id.isNull())
        return QStringLiteral("<span class=\"missing\">(missing)</span>");
    return page.anchor(SitePages::path(kind, id.toInt()), name);
}

// The treatment rows of sql (columns Id and name of what they link to, start
// and end day) as a table whose first column links to the pages in folder.
QString daysTable(DB* db, const SitePage& page, const QString& sql, int id, const char* folder,
                  const QString& heading, const QString& none)
{
    QString rows;
    // Columns 0 to 3 are the linked Id, its name, the start day and the end day; a NULL day prints
    // as an empty cell through number().
    SiteRows found(db, sql, {id});
    while (found.next())
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                    .arg(page.anchor(SitePages::path(folder, found.id(0)), found.text(1)),
                         number(found.value(2)), number(found.value(3)));
    if (rows.isEmpty())
        return QStringLiteral("<p>%1</p>\n").arg(SiteText::html(none));
    // heading labels the first column, "Treatment" on experiment pages and "Experiment" on
    // treatment pages.
    return QStringLiteral("<table>\n<thead><tr><th>%1</th><th>Start day</th><th>End day</th></tr>"
                          "</thead>\n<tbody>\n%2</tbody>\n</table>\n")
        .arg(SiteText::html(heading), rows);
}

void section(SitePage& page, const QString& heading, const QString& markup)
{
    // The order builds one section: opening tag, level-2 heading (escaped), the caller's markup,
    // closing tag.
    page.append(QStringLiteral("<section>\n"));
    page.heading(2, heading);
    page.append(markup);
    page.append(QStringLiteral("</section>\n"));
}

QString experimentsUsing(DB* db, const SitePage& page, const char* column, int id)
{
    // column becomes part of the statement text and is only given fixed names here ("Species",
    // "Publication"); id is bound.
    return linkList(db, page, "experiments",
                    QStringLiteral("SELECT Id, Name FROM Experiment WHERE %1 = ? ORDER BY Name")
                        .arg(QLatin1String(column)),
                    id, QStringLiteral("No experiment refers to it."));
}

} // namespace

SitePages::SitePages(DB* db, const QString& root, const QString& siteTitle,
                     const SiteFigures& figures, const QHash<int, QList<int>>& usedMorphologies)
    : m_db(db), m_root(root), m_siteTitle(siteTitle), m_figures(figures),
      m_usedMorphologies(usedMorphologies)
{
    // Inverts the map, skipping repeats. Example: {5: [2, 3, 2], 7: [2]} gives 2 -> 5 and 7, and 3
    // -> 5; 5 enters 2's list only once. The order of each inverted list follows QHash iteration,
    // which has no set order.
    for (auto it = usedMorphologies.begin(); it != usedMorphologies.end(); ++it)
        for (const int morphology : it.value())
            if (!m_usingManipulations[morphology].contains(it.key()))
                m_usingManipulations[morphology].append(it.key());
}

QString SitePages::figures(const SitePage& page, ImageExport::Kind kind, int id,
                           const QString& name) const
{
    // The cartoon (a manipulation's product) first: it is what a reader
    // recognises.
    const bool morphology = kind == ImageExport::Kind::Morphologies;
    // Morphologies get "Cartoon" and "Graph"; manipulations get "Product" and "Action graph". The
    // label plus "of" plus the name, e.g. "Graph of the morphology " + name, is the description
    // passed to SiteFigures::image.
    const QString cartoon = morphology ? QStringLiteral("Cartoon") : QStringLiteral("Product");
    const QString graph = morphology ? QStringLiteral("Graph") : QStringLiteral("Action graph");
    const QString of = morphology ? QStringLiteral(" of the morphology ")
                                  : QStringLiteral(" of the manipulation ");
    return QStringLiteral("<div class=\"figures\">\n%1%2</div>\n")
        .arg(figure(m_figures.image(page, kind, id, SiteFigures::Picture::Cartoon,
                                    cartoon + of + name),
                    cartoon),
             figure(m_figures.image(page, kind, id, SiteFigures::Picture::Graph, graph + of + name),
                    graph));
}

QString SitePages::path(const char* kind, int id)
{
    // Example: ("experiments", 12) gives "experiments/12.html", used both as the link target
    // through SitePage::link and, behind the root, as the file name.
    return QStringLiteral("%1/%2.html").arg(QLatin1String(kind)).arg(id);
}

bool SitePages::writeExperiment(int id, QString* error)
{
    // One row: the name, species Id and name, manipulation Id and name, publication Id, title, URL
    // and year, then the species' category name. The LEFT JOINs keep the experiment when a
    // reference is NULL or dangling; those columns then read NULL.
    SiteRows experiment(
        m_db,
        QStringLiteral(
            "SELECT Experiment.Name, Species.Id, Species.Name, Manipulation.Id, Manipulation.Name, "
            "Publication.Id, Publication.Title, Publication.URL, Publication.Year, Category.Name "
            "FROM Experiment LEFT JOIN Species ON Experiment.Species = Species.Id "
            "LEFT JOIN Category ON Species.Category = Category.Id "
            "LEFT JOIN Manipulation ON Experiment.Manipulation = Manipulation.Id "
            "LEFT JOIN Publication ON Experiment.Publication = Publication.Id "
            "WHERE Experiment.Id = ?"),
        {id});
    // No row means no experiment has this Id; nothing is written.
    if (!experiment.next()) {
        *error = QStringLiteral("No experiment with Id %1.").arg(id);
        return false;
    }
    const QString name = experiment.text(0);
    // Depth 1, since every element page lies in a folder one level below the root.
    SitePage page(m_siteTitle, name, 1);
    page.append(QStringLiteral("<p class=\"kind\">Experiment</p>\n"));
    page.heading(1, name);

    QString facts;
    // The publication fact is the link (or the missing note), then the year in parentheses, then
    // the URL on its own line when it holds more than blanks.
    QString publicationMarkup =
        reference(page, "publications", experiment.value(5), experiment.text(6));
    if (!experiment.value(8).isNull())
        publicationMarkup += QStringLiteral(" (%1)").arg(experiment.value(8).toInt());
    if (!experiment.text(7).trimmed().isEmpty())
        publicationMarkup += QStringLiteral("<br>") + SiteText::webLink(experiment.text(7));
    facts += fact(QStringLiteral("Publication"), publicationMarkup);
    QString species = reference(page, "species", experiment.value(1), experiment.text(2));
    // text() of a NULL category is empty, so the parentheses appear only when there is a name.
    if (!experiment.text(9).isEmpty())
        species += QStringLiteral(" (%1)").arg(SiteText::html(experiment.text(9)));
    facts += fact(QStringLiteral("Species"), species);
    const int manipulation = experiment.id(3);
    facts += fact(QStringLiteral("Manipulation"),
                  reference(page, "manipulations", experiment.value(3), experiment.text(4)));
    page.append(QStringLiteral("<dl class=\"facts\">\n%1</dl>\n").arg(facts));

    // Treatments are sorted by start day, with the row Id deciding between equal starts.
    section(page, QStringLiteral("Treatments"),
            daysTable(m_db, page,
                      QStringLiteral("SELECT Treatment.Id, Treatment.Name, "
                                     "ExperimentTreatment.StartTime, ExperimentTreatment.EndTime "
                                     "FROM ExperimentTreatment INNER JOIN Treatment ON "
                                     "ExperimentTreatment.Treatment = Treatment.Id WHERE "
                                     "ExperimentTreatment.Experiment = ? ORDER BY "
                                     "ExperimentTreatment.StartTime, ExperimentTreatment.Id"),
                      id, "treatments", QStringLiteral("Treatment"),
                      QStringLiteral("No treatments.")));

    section(
        page, QStringLiteral("Manipulation"),
        QStringLiteral("<p>%1</p>\n")
                .arg(reference(page, "manipulations", experiment.value(3), experiment.text(4))) +
            figures(page, ImageExport::Kind::Manipulations, manipulation, experiment.text(4)));

    QString results;
    // Columns are Id, N, regeneration period and the ambiguous flag; sets sort by period and then
    // Id, and SQLite sorts NULL periods first.
    SiteRows sets(m_db,
                  QStringLiteral("SELECT Id, Num, RegenPeriod, Ambiguous FROM ResultSet WHERE "
                                 "Experiment = ? ORDER BY RegenPeriod, Id"),
                  {id});
    while (sets.next()) {
        // Example: a period of 14 and N of 12 with the flag set give "After 14 days" and "N = 12;
        // ambiguous"; a NULL period gives "Result set", and a NULL N gives "unknown".
        QString title = sets.value(2).isNull()
                            ? QStringLiteral("Result set")
                            : QStringLiteral("After %1 days").arg(number(sets.value(2)));
        results += QStringLiteral("<h3>%1</h3>\n<p>N = %2%3</p>\n")
                       .arg(SiteText::html(title),
                            sets.value(1).isNull() ? QStringLiteral("unknown")
                                                   : QString::number(sets.value(1).toInt()),
                            sets.value(3).toBool() ? QStringLiteral("; ambiguous") : QString());
        QString morphologies;
        SiteRows rows(
            m_db,
            QStringLiteral("SELECT Morphology.Id, Morphology.Name, "
                           "ResultantMorphology.Frequency FROM ResultantMorphology INNER "
                           "JOIN Morphology ON ResultantMorphology.Morphology = "
                           "Morphology.Id WHERE ResultantMorphology.ResultSet = ? ORDER BY "
                           "ResultantMorphology.Id"),
            {sets.id(0)});
        // Each resultant morphology gets a row: its cartoon, a link to its page and its frequency.
        while (rows.next())
            morphologies += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                                .arg(m_figures.image(page, ImageExport::Kind::Morphologies,
                                                     rows.id(0), SiteFigures::Picture::Cartoon,
                                                     QStringLiteral("Cartoon of the morphology ") +
                                                         rows.text(1)),
                                     page.anchor(path("morphologies", rows.id(0)), rows.text(1)),
                                     number(rows.value(2)));
        // A set with no morphologies keeps only its heading and its N line.
        if (!morphologies.isEmpty())
            results += QStringLiteral("<table>\n<thead><tr><th>Cartoon</th><th>Morphology</th>"
                                      "<th>Frequency</th></tr></thead>\n<tbody>\n%1</tbody>\n"
                                      "</table>\n")
                           .arg(morphologies);
    }
    // results is empty only when the experiment has no result sets at all.
    section(page, QStringLiteral("Results"),
            results.isEmpty() ? QStringLiteral("<p>No result sets.</p>\n") : results);
    return page.save(m_root + QLatin1Char('/') + path("experiments", id), error);
}

// What differs between the pages of the two drawn kinds: their figures, the
// elements of the other kind they relate to through the action trees, and the
// experiments they take part in.
struct DrawnKind
{
    // The table name; it is pasted into the statements and shown as the page's kind label.
    const char* table;
    const char* folder;
    ImageExport::Kind figures;
    // The other drawn kind, whose names are looked up for the related list.
    const char* relatedTable;
    const char* relatedFolder;
    const char* relatedHeading;
    const char* experimentsHeading;
    // A statement taking the element's Id and giving the Id and name of each experiment to list.
    const char* experiments;
};

// A manipulation lists the morphologies it starts from and the experiments that apply it.
const DrawnKind Manipulations{
    "Manipulation",
    "manipulations",
    ImageExport::Kind::Manipulations,
    "Morphology",
    "morphologies",
    "Morphologies it starts from",
    "Experiments",
    "SELECT Id, Name FROM Experiment WHERE Manipulation = ? ORDER BY Name"};

// A morphology lists the manipulations that start from it and the experiments in whose result sets
// it appears; DISTINCT lists an experiment once, even when several of its sets contain the
// morphology.
const DrawnKind Morphologies{
    "Morphology",
    "morphologies",
    ImageExport::Kind::Morphologies,
    "Manipulation",
    "manipulations",
    "Manipulations starting from it",
    "Experiments resulting in it",
    "SELECT DISTINCT Experiment.Id, Experiment.Name FROM ResultantMorphology INNER JOIN "
    "ResultSet ON ResultantMorphology.ResultSet = ResultSet.Id INNER JOIN Experiment ON "
    "ResultSet.Experiment = Experiment.Id WHERE ResultantMorphology.Morphology = ? ORDER BY "
    "Experiment.Name"};

bool SitePages::writeDrawn(const DrawnKind& kind, int id, QString* error)
{
    const QString table = QLatin1String(kind.table);
    // All three %1 become the table name, so one statement serves both kinds.
    SiteRows element(m_db,
                     QStringLiteral("SELECT %1.Name, Category.Name FROM %1 LEFT JOIN Category ON "
                                    "%1.Category = Category.Id WHERE %1.Id = ?")
                         .arg(table),
                     {id});
    if (!element.next()) {
        *error = QStringLiteral("No %1 with Id %2.").arg(table.toLower()).arg(id);
        return false;
    }
    const QString name = element.text(0);
    SitePage page(m_siteTitle, name, 1);
    page.append(QStringLiteral("<p class=\"kind\">%1</p>\n").arg(table));
    page.heading(1, name);
    page.append(QStringLiteral("<dl class=\"facts\">\n%1</dl>\n")
                    .arg(fact(QStringLiteral("Category"), SiteText::html(element.text(1)))));
    page.append(figures(page, kind.figures, id, name));

    QString related;
    // Manipulation pages read the given map and morphology pages read the inverted one; value()
    // gives an empty list to an element with no entry, which leads to "None.".
    const QHash<int, QList<int>>& relations = kind.figures == ImageExport::Kind::Manipulations
                                                  ? m_usedMorphologies
                                                  : m_usingManipulations;
    // One name lookup per related Id, in the list's order; an Id with no row is skipped.
    for (const int other : relations.value(id)) {
        SiteRows rows(m_db,
                      QStringLiteral("SELECT Name FROM %1 WHERE Id = ?")
                          .arg(QLatin1String(kind.relatedTable)),
                      {other});
        if (rows.next())
            related += QStringLiteral("<li>%1</li>\n")
                           .arg(page.anchor(path(kind.relatedFolder, other), rows.text(0)));
    }
    section(page, QLatin1String(kind.relatedHeading),
            related.isEmpty() ? QStringLiteral("<p>None.</p>\n")
                              : QStringLiteral("<ul>\n%1</ul>\n").arg(related));
    // The experiments statement comes from the kind; "None." stands in for an empty list.
    section(page, QLatin1String(kind.experimentsHeading),
            linkList(m_db, page, "experiments", QLatin1String(kind.experiments), id,
                     QStringLiteral("None.")));
    return page.save(m_root + QLatin1Char('/') + path(kind.folder, id), error);
}

bool SitePages::writeManipulation(int id, QString* error)
{
    // A manipulation page is a drawn page with the manipulation settings.
    return writeDrawn(Manipulations, id, error);
}

bool SitePages::writeMorphology(int id, QString* error)
{
    // A morphology page is a drawn page with the morphology settings.
    return writeDrawn(Morphologies, id, error);
}

bool SitePages::writeTreatment(int id, QString* error)
{
    SiteRows treatment(m_db, QStringLiteral("SELECT Name FROM Treatment WHERE Id = ?"), {id});
    if (!treatment.next()) {
        *error = QStringLiteral("No treatment with Id %1.").arg(id);
        return false;
    }
    const QString name = treatment.text(0);
    SitePage page(m_siteTitle, name, 1);
    page.append(QStringLiteral("<p class=\"kind\">Treatment</p>\n"));
    page.heading(1, name);
    // An experiment that uses this treatment more than once gets one row per use, sorted by
    // experiment name and then start day.
    section(page, QStringLiteral("Experiments"),
            daysTable(m_db, page,
                      QStringLiteral("SELECT Experiment.Id, Experiment.Name, "
                                     "ExperimentTreatment.StartTime, ExperimentTreatment.EndTime "
                                     "FROM ExperimentTreatment INNER JOIN Experiment ON "
                                     "ExperimentTreatment.Experiment = Experiment.Id WHERE "
                                     "ExperimentTreatment.Treatment = ? ORDER BY Experiment.Name, "
                                     "ExperimentTreatment.StartTime"),
                      id, "experiments", QStringLiteral("Experiment"),
                      QStringLiteral("No experiment refers to it.")));
    return page.save(m_root + QLatin1Char('/') + path("treatments", id), error);
}

bool SitePages::writeSpecies(int id, QString* error)
{
    // A species without a category still has a row; its category text is then empty.
    SiteRows species(
        m_db,
        QStringLiteral("SELECT Species.Name, Category.Name FROM Species LEFT JOIN "
                       "Category ON Species.Category = Category.Id WHERE Species.Id = ?"),
        {id});
    if (!species.next()) {
        *error = QStringLiteral("No species with Id %1.").arg(id);
        return false;
    }
    const QString name = species.text(0);
    SitePage page(m_siteTitle, name, 1);
    page.append(QStringLiteral("<p class=\"kind\">Species</p>\n"));
    page.heading(1, name);
    page.append(QStringLiteral("<dl class=\"facts\">\n%1</dl>\n")
                    .arg(fact(QStringLiteral("Category"), SiteText::html(species.text(1)))));
    // The experiments whose Species column holds this Id.
    section(page, QStringLiteral("Experiments"), experimentsUsing(m_db, page, "Species", id));
    return page.save(m_root + QLatin1Char('/') + path("species", id), error);
}

bool SitePages::writePublication(int id, QString* error)
{
    SiteRows publication(
        m_db, QStringLiteral("SELECT Title, URL, Year FROM Publication WHERE Id = ?"), {id});
    if (!publication.next()) {
        *error = QStringLiteral("No publication with Id %1.").arg(id);
        return false;
    }
    const QString title = publication.text(0);
    SitePage page(m_siteTitle, title, 1);
    page.append(QStringLiteral("<p class=\"kind\">Publication</p>\n"));
    page.heading(1, title);
    QString facts;
    // Year and address appear only when present; with neither, the list is left out entirely.
    if (!publication.value(2).isNull())
        facts += fact(QStringLiteral("Year"), QString::number(publication.value(2).toInt()));
    if (!publication.text(1).trimmed().isEmpty())
        facts += fact(QStringLiteral("Address"), SiteText::webLink(publication.text(1)));
    if (!facts.isEmpty())
        page.append(QStringLiteral("<dl class=\"facts\">\n%1</dl>\n").arg(facts));
    // The experiments whose Publication column holds this Id.
    section(page, QStringLiteral("Experiments"), experimentsUsing(m_db, page, "Publication", id));
    return page.save(m_root + QLatin1Char('/') + path("publications", id), error);
}

} // namespace Tessora
