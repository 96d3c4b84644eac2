#pragma once
// Services of the host's sibling modules that the modules create by identifier and hand
// the engine: the series and folio service ("QEL.clsMain"), the recalculation of a stored
// commercial document ("Doc.clsMain") and the stamping module ("CFDI3.clsMain").
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "Variant.h"

namespace corvane {

class CorvaneLib;

class PLATFORM_EXPORT FolioService : public Object {
public:
    ~FolioService() override;
    virtual void SetCorvaneLib(CorvaneLib* engine) = 0;
    // The series of a document module, or of the module at a depot; Null when it has none.
    virtual Variant GetFolioPrefix(int32_t ModuleID, std::optional<int32_t> DepotID = std::nullopt) = 0;
    // The next folio of that series, handed out to the caller (it counts as used); 0 when
    // the series is unknown.
    virtual Variant GetNextFolio(int32_t ModuleID, const QString& FolioPrefix, int16_t Kind,
                                 std::optional<int32_t> DepotID = std::nullopt) = 0;
};

class PLATFORM_EXPORT DocumentRecalculation : public Object {
public:
    ~DocumentRecalculation() override;
    virtual void SetCorvaneLib(CorvaneLib* engine) = 0;
    // Recomputes the stored document's totals from its lines.
    virtual void RecalcDocument(int32_t DocumentID) = 0;
};

class PLATFORM_EXPORT StampingModule : public Object {
public:
    ~StampingModule() override;
    virtual void SetCorvaneLib(CorvaneLib* engine) = 0;
    int16_t SoftwareType = 0;
    QString SoftwareName;
    QString SoftwareVersion;
    int32_t CFDIBusinessEntityID = 0;  // the issuing company of the CFDI settings
    int32_t DocumentTypeID = 0;
    QString AllIDs;  // the docDocument identifiers, separated by commas
    QString LogoEmpresa;
    bool TestMode = false;  // stamp without a certified provider
    bool ShowProgress = false;
    // Called inside the stamping's transaction for each listed document, before its CFDI
    // is built from what is stored: the caller brings what it stored for the document up
    // to date with its rows, or throws (a RuntimeError whose text says why) to refuse it.
    std::function<void(int32_t DocumentID)> BeforeBuild;
    // Each listed document is stamped or refused on its own: one that cannot be stamped
    // leaves the others stamped. True when every listed document was stamped.
    virtual bool Timbrar() = 0;
    // Set by a Timbrar that failed after telling the user why (missing company data, a
    // document that cannot be stamped): the caller then adds no box of its own.
    bool FailureShown = false;
    // What the last Timbrar did with each listed document: stamped, or refused with why.
    struct Refusal {
        int32_t DocumentID = 0;
        QString Reason;
    };
    QList<int32_t> Stamped;
    QList<Refusal> Refused;
    // The document at which a failure stopped the whole list (its file could not be written,
    // its record could not be claimed), with the failure's text; none (DocumentID 0) when
    // nothing did, or when what failed was no one document's (the company's data, the folder).
    Refusal Stopped;
    // Set by a caller that tells the list's outcome in its own box (a workbook run): Timbrar
    // then shows neither the files it stamped nor the documents it refused, nor the failure
    // that stopped the list at a document (the caller names the document as it names the
    // others), only a failure of the whole list that is no document's (the company's data,
    // the folder).
    bool OutcomeToCaller = false;
};

}  // namespace corvane
