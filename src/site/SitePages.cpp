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
    return value.isNull() ? QString() : QString::number(value.toDouble());
}

// <dt>term</dt><dd>markup</dd>
QString fact(const QString& term, const QString& markup)
{
    return QStringLiteral("<dt>%1</dt><dd>%2</dd>\n").arg(SiteText::html(term), markup);
}

QString figure(const QString& image, const QString& caption)
{
    return QStringLiteral("<figure>%1<figcaption>%2</figcaption></figure>\n")
        .arg(image, SiteText::html(caption));
}

// A list of links to the pages of the rows of sql (columns Id, name), or a
// note that there are none.
QString linkList(DB* db, const SitePage& page, const char* kind, const QString& sql, int id,
                 const QString& none)
{
    QString items;
    SiteRows rows(db, sql, {id});
    while (rows.next())
        items += QStringLiteral("<li>%1</li>\n")
                     .arg(page.anchor(SitePages::path(kind, rows.id(0)), rows.text(1)));
    if (items.isEmpty())
        return QStringLiteral("<p>%1</p>\n").arg(SiteText::html(none));
    return QStringLiteral("<ul>\n%1</ul>\n").arg(items);
}

// A link to the page of a referenced element; a note when the reference
// leads nowhere (a damaged library).
QString reference(const SitePage& page, const char* kind, const QVariant& id, const QString& name)
{
    if (id.isNull())
        return QStringLiteral("<span class=\"missing\">(missing)</span>");
    return page.anchor(SitePages::path(kind, id.toInt()), name);
}

void section(SitePage& page, const QString& heading, const QString& markup)
{
    page.append(QStringLiteral("<section>\n"));
    page.heading(2, heading);
    page.append(markup);
    page.append(QStringLiteral("</section>\n"));
}

QString experimentsUsing(DB* db, const SitePage& page, const char* column, int id)
{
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
    for (auto it = usedMorphologies.begin(); it != usedMorphologies.end(); ++it)
        for (const int morphology : it.value())
            if (!m_usingManipulations[morphology].contains(it.key()))
                m_usingManipulations[morphology].append(it.key());
}

QString SitePages::path(const char* kind, int id)
{
    return QStringLiteral("%1/%2.html").arg(QLatin1String(kind)).arg(id);
}

bool SitePages::writeExperiment(int id, QString* error)
{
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
    if (!experiment.next()) {
        *error = QStringLiteral("No experiment with Id %1.").arg(id);
        return false;
    }
    const QString name = experiment.text(0);
    SitePage page(m_siteTitle, name, 1);
    page.append(QStringLiteral("<p class=\"kind\">Experiment</p>\n"));
    page.heading(1, name);

    QString facts;
    QString publicationMarkup =
        reference(page, "publications", experiment.value(5), experiment.text(6));
    if (!experiment.value(8).isNull())
        publicationMarkup += QStringLiteral(" (%1)").arg(experiment.value(8).toInt());
    if (!experiment.text(7).trimmed().isEmpty())
        publicationMarkup += QStringLiteral("<br>") + SiteText::webLink(experiment.text(7));
    facts += fact(QStringLiteral("Publication"), publicationMarkup);
    QString species = reference(page, "species", experiment.value(1), experiment.text(2));
    if (!experiment.text(9).isEmpty())
        species += QStringLiteral(" (%1)").arg(SiteText::html(experiment.text(9)));
    facts += fact(QStringLiteral("Species"), species);
    const int manipulation = experiment.id(3);
    facts += fact(QStringLiteral("Manipulation"),
                  reference(page, "manipulations", experiment.value(3), experiment.text(4)));
    page.append(QStringLiteral("<dl class=\"facts\">\n%1</dl>\n").arg(facts));

    QString treatments;
    SiteRows treatmentRows(
        m_db,
        QStringLiteral("SELECT Treatment.Id, Treatment.Name, "
                       "ExperimentTreatment.StartTime, ExperimentTreatment.EndTime "
                       "FROM ExperimentTreatment INNER JOIN Treatment ON "
                       "ExperimentTreatment.Treatment = Treatment.Id WHERE "
                       "ExperimentTreatment.Experiment = ? ORDER BY "
                       "ExperimentTreatment.StartTime, ExperimentTreatment.Id"),
        {id});
    while (treatmentRows.next())
        treatments +=
            QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                .arg(page.anchor(path("treatments", treatmentRows.id(0)), treatmentRows.text(1)),
                     number(treatmentRows.value(2)), number(treatmentRows.value(3)));
    section(page, QStringLiteral("Treatments"),
            treatments.isEmpty()
                ? QStringLiteral("<p>No treatments.</p>\n")
                : QStringLiteral("<table>\n<thead><tr><th>Treatment</th><th>Start day</th>"
                                 "<th>End day</th></tr></thead>\n<tbody>\n%1</tbody>\n</table>\n")
                      .arg(treatments));

    const QString manipulationName = experiment.text(4);
    section(page, QStringLiteral("Manipulation"),
            QStringLiteral("<p>%1</p>\n<div class=\"figures\">\n%2%3</div>\n")
                .arg(reference(page, "manipulations", experiment.value(3), manipulationName),
                     figure(m_figures.image(page, ImageExport::Kind::Manipulations, manipulation,
                                            SiteFigures::Picture::Cartoon,
                                            QStringLiteral("Product of the manipulation ") +
                                                manipulationName),
                            QStringLiteral("Product")),
                     figure(m_figures.image(page, ImageExport::Kind::Manipulations, manipulation,
                                            SiteFigures::Picture::Graph,
                                            QStringLiteral("Action graph of the manipulation ") +
                                                manipulationName),
                            QStringLiteral("Action graph"))));

    QString results;
    SiteRows sets(m_db,
                  QStringLiteral("SELECT Id, Num, RegenPeriod, Ambiguous FROM ResultSet WHERE "
                                 "Experiment = ? ORDER BY RegenPeriod, Id"),
                  {id});
    while (sets.next()) {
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
        while (rows.next())
            morphologies += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                                .arg(m_figures.image(page, ImageExport::Kind::Morphologies,
                                                     rows.id(0), SiteFigures::Picture::Cartoon,
                                                     QStringLiteral("Cartoon of the morphology ") +
                                                         rows.text(1)),
                                     page.anchor(path("morphologies", rows.id(0)), rows.text(1)),
                                     number(rows.value(2)));
        if (!morphologies.isEmpty())
            results += QStringLiteral("<table>\n<thead><tr><th>Cartoon</th><th>Morphology</th>"
                                      "<th>Frequency</th></tr></thead>\n<tbody>\n%1</tbody>\n"
                                      "</table>\n")
                           .arg(morphologies);
    }
    section(page, QStringLiteral("Results"),
            results.isEmpty() ? QStringLiteral("<p>No result sets.</p>\n") : results);
    return page.save(m_root + QLatin1Char('/') + path("experiments", id), error);
}

bool SitePages::writeManipulation(int id, QString* error)
{
    SiteRows manipulation(
        m_db,
        QStringLiteral("SELECT Manipulation.Name, Category.Name FROM Manipulation "
                       "LEFT JOIN Category ON Manipulation.Category = Category.Id "
                       "WHERE Manipulation.Id = ?"),
        {id});
    if (!manipulation.next()) {
        *error = QStringLiteral("No manipulation with Id %1.").arg(id);
        return false;
    }
    const QString name = manipulation.text(0);
    SitePage page(m_siteTitle, name, 1);
    page.append(QStringLiteral("<p class=\"kind\">Manipulation</p>\n"));
    page.heading(1, name);
    page.append(QStringLiteral("<dl class=\"facts\">\n%1</dl>\n")
                    .arg(fact(QStringLiteral("Category"), SiteText::html(manipulation.text(1)))));
    page.append(
        QStringLiteral("<div class=\"figures\">\n%1%2</div>\n")
            .arg(figure(m_figures.image(page, ImageExport::Kind::Manipulations, id,
                                        SiteFigures::Picture::Cartoon,
                                        QStringLiteral("Product of the manipulation ") + name),
                        QStringLiteral("Product")),
                 figure(m_figures.image(page, ImageExport::Kind::Manipulations, id,
                                        SiteFigures::Picture::Graph,
                                        QStringLiteral("Action graph of the manipulation ") + name),
                        QStringLiteral("Action graph"))));

    QString selected;
    for (const int morphology : m_usedMorphologies.value(id)) {
        SiteRows rows(m_db, QStringLiteral("SELECT Name FROM Morphology WHERE Id = ?"),
                      {morphology});
        if (rows.next())
            selected += QStringLiteral("<li>%1</li>\n")
                            .arg(page.anchor(path("morphologies", morphology), rows.text(0)));
    }
    section(page, QStringLiteral("Morphologies it starts from"),
            selected.isEmpty() ? QStringLiteral("<p>None.</p>\n")
                               : QStringLiteral("<ul>\n%1</ul>\n").arg(selected));
    section(page, QStringLiteral("Experiments"), experimentsUsing(m_db, page, "Manipulation", id));
    return page.save(m_root + QLatin1Char('/') + path("manipulations", id), error);
}

bool SitePages::writeMorphology(int id, QString* error)
{
    SiteRows morphology(m_db,
                        QStringLiteral("SELECT Morphology.Name, Category.Name FROM Morphology LEFT "
                                       "JOIN Category ON Morphology.Category = Category.Id WHERE "
                                       "Morphology.Id = ?"),
                        {id});
    if (!morphology.next()) {
        *error = QStringLiteral("No morphology with Id %1.").arg(id);
        return false;
    }
    const QString name = morphology.text(0);
    SitePage page(m_siteTitle, name, 1);
    page.append(QStringLiteral("<p class=\"kind\">Morphology</p>\n"));
    page.heading(1, name);
    page.append(QStringLiteral("<dl class=\"facts\">\n%1</dl>\n")
                    .arg(fact(QStringLiteral("Category"), SiteText::html(morphology.text(1)))));
    page.append(
        QStringLiteral("<div class=\"figures\">\n%1%2</div>\n")
            .arg(figure(m_figures.image(page, ImageExport::Kind::Morphologies, id,
                                        SiteFigures::Picture::Cartoon,
                                        QStringLiteral("Cartoon of the morphology ") + name),
                        QStringLiteral("Cartoon")),
                 figure(m_figures.image(page, ImageExport::Kind::Morphologies, id,
                                        SiteFigures::Picture::Graph,
                                        QStringLiteral("Graph of the morphology ") + name),
                        QStringLiteral("Graph"))));

    QString using_;
    for (const int manipulation : m_usingManipulations.value(id)) {
        SiteRows rows(m_db, QStringLiteral("SELECT Name FROM Manipulation WHERE Id = ?"),
                      {manipulation});
        if (rows.next())
            using_ += QStringLiteral("<li>%1</li>\n")
                          .arg(page.anchor(path("manipulations", manipulation), rows.text(0)));
    }
    section(page, QStringLiteral("Manipulations starting from it"),
            using_.isEmpty() ? QStringLiteral("<p>None.</p>\n")
                             : QStringLiteral("<ul>\n%1</ul>\n").arg(using_));
    section(page, QStringLiteral("Experiments resulting in it"),
            linkList(m_db, page, "experiments",
                     QStringLiteral("SELECT DISTINCT Experiment.Id, Experiment.Name FROM "
                                    "ResultantMorphology INNER JOIN ResultSet ON "
                                    "ResultantMorphology.ResultSet = ResultSet.Id INNER JOIN "
                                    "Experiment ON ResultSet.Experiment = Experiment.Id WHERE "
                                    "ResultantMorphology.Morphology = ? ORDER BY Experiment.Name"),
                     id, QStringLiteral("None.")));
    return page.save(m_root + QLatin1Char('/') + path("morphologies", id), error);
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
    QString rows;
    SiteRows uses(
        m_db,
        QStringLiteral("SELECT Experiment.Id, Experiment.Name, ExperimentTreatment.StartTime, "
                       "ExperimentTreatment.EndTime FROM ExperimentTreatment INNER JOIN "
                       "Experiment ON ExperimentTreatment.Experiment = Experiment.Id WHERE "
                       "ExperimentTreatment.Treatment = ? ORDER BY Experiment.Name, "
                       "ExperimentTreatment.StartTime"),
        {id});
    while (uses.next())
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                    .arg(page.anchor(path("experiments", uses.id(0)), uses.text(1)),
                         number(uses.value(2)), number(uses.value(3)));
    section(page, QStringLiteral("Experiments"),
            rows.isEmpty()
                ? QStringLiteral("<p>No experiment refers to it.</p>\n")
                : QStringLiteral("<table>\n<thead><tr><th>Experiment</th><th>Start day</th>"
                                 "<th>End day</th></tr></thead>\n<tbody>\n%1</tbody>\n</table>\n")
                      .arg(rows));
    return page.save(m_root + QLatin1Char('/') + path("treatments", id), error);
}

bool SitePages::writeSpecies(int id, QString* error)
{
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
    if (!publication.value(2).isNull())
        facts += fact(QStringLiteral("Year"), QString::number(publication.value(2).toInt()));
    if (!publication.text(1).trimmed().isEmpty())
        facts += fact(QStringLiteral("Address"), SiteText::webLink(publication.text(1)));
    if (!facts.isEmpty())
        page.append(QStringLiteral("<dl class=\"facts\">\n%1</dl>\n").arg(facts));
    section(page, QStringLiteral("Experiments"), experimentsUsing(m_db, page, "Publication", id));
    return page.save(m_root + QLatin1Char('/') + path("publications", id), error);
}

} // namespace Tessora
