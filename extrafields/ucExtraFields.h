#pragma once
// The extra-fields panel "Campos Extras" (Tag 8): one caption and one input per
// extra field that the host defines for the module, grouped under section headers,
// shown or hidden by conditions on other fields, checked before saving and stored
// as one row per document in the module's extra-fields table (module parameter
// TableExtraFields, key column IDExtra).
#include <QMap>
#include <QSet>
#include <memory>

#include "ExtraFieldRules.h"
#include "Panel.h"
#include "clsModuleExtraFields.h"
#include "clsValores.h"

class QComboBox;
class QLabel;
class QScrollArea;

namespace transport {

class ucExtraFields : public Panel {
    Q_OBJECT
public:
    explicit ucExtraFields(QWidget* parent = nullptr);

    // The addenda and complement models of the current document (0: none yet).
    int32_t AddendaDefinicionID = 0;
    int32_t ComplementoDefinicionID = 0;

    void LoadData() override;
    // Stores the values; false (reported, no new snapshot) when a required field is empty
    // or they could not be stored.
    bool SaveData() override;
    void ClearData() override;
    bool ValidData() override;
    QString cadena() override;
    // The document the values were shown for goes back too when the save is rolled back.
    QVariant MarkBeforeSave() override { return QVariantList{Panel::MarkBeforeSave(), shownFor_}; }
    void RestoreAfterFailedSave(const QVariant& mark) override {
        const QVariantList kept = mark.toList();
        Panel::RestoreAfterFailedSave(kept.value(0));
        shownFor_ = kept.value(1).toInt();
    }
    void UnlockFields() override {}
    corvane::Controls UserControls() override;

    // Builds the captions and inputs from the definitions and the stored values.
    void LoadControls();
    // What each repaint does: model defaults, mandatory colours, show conditions, layout.
    void Repaint();
    void ApplyShowCondition(corvane::ExtraFieldDefinition* d);
    void ArrangeControls();

    corvane::clsModuleExtraFields* Definitions() const { return definitions_.get(); }
    corvane::clsValores* Values() const { return values_.get(); }
    QScrollArea* Resizer() const { return resizer_; }
    QWidget* InputOf(const QString& fieldName) const;
    QLabel* SectionHeader(int k) const { return headers_.value(k); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Storage.
    QString extraTable();
    bool ensureTable(const QString& table, bool create);
    void LoadValues();
    bool SaveValues();
    corvane::Variant storedForm(QWidget* input, const corvane::ExtraFieldDefinition* d);
    // The stored row the values are read from: the document's own, or for a copy not yet
    // saved the row of the document it was copied from (0: none).
    int32_t valuesID() const;
    // A document neither stored nor copied: the definitions' defaults fill it.
    bool isNewRecord() const;

    // Build.
    QWidget* LoadFieldControl(const QString& fieldName, const QString& caption, int index, int kind, bool mandatory,
                              QLabel** label);
    void fillText(corvane::ExtraFieldDefinition* d, QWidget* input, const QString& stored);
    void fillCombo(corvane::ExtraFieldDefinition* d, QWidget* input, const QString& stored);
    void fillDate(corvane::ExtraFieldDefinition* d, QWidget* input, const QString& stored);
    void fillCheck(corvane::ExtraFieldDefinition* d, QWidget* input, const QString& stored);
    QLabel* sectionHeader(int k);
    void retireIndex(int i);
    void retireUnused(int lastIndex, int lastHeader);
    void resizeHandling();

    // Conditions and reactions.
    bool shownByCondition(const corvane::ExtraFieldDefinition* d);
    QString controllingValue(const corvane::ExtraFieldDefinition* controller, const corvane::ExtraFieldDefinition* d);
    void setShown(corvane::ExtraFieldDefinition* d, bool shown);
    void connectInput(QWidget* input);
    void onChanged(QWidget* input, QSet<QString>* visited = nullptr);
    void emptyField(corvane::ExtraFieldDefinition* e, QSet<QString>* visited);
    void refillList(corvane::ExtraFieldDefinition* e, const QString& field, const QString& value);
    corvane::RecordsetPtr openListQuery(const corvane::ExtraFieldDefinition* d, const extrafields::ListQuery& q);
    static QString addQueryRow(QComboBox* c, corvane::Recordset& rs);
    void applyDefault(corvane::ExtraFieldDefinition* d);
    bool stamped();

    std::shared_ptr<corvane::clsModuleExtraFields> definitions_;
    std::shared_ptr<corvane::clsValores> values_;
    QWidget* title_ = nullptr;
    QLabel* noFields_ = nullptr;  // shown while the module has no field
    QScrollArea* resizer_ = nullptr;
    QWidget* content_ = nullptr;
    QMap<int, QLabel*> labels_;
    QMap<int, QMap<int, QWidget*>> inputs_;  // by kind, then index
    QMap<int, QLabel*> headers_;
    QSet<QString> defaultsApplied_;          // fields whose one-time default was applied
    bool lockedByRights_ = false;
    // The stored document whose values (or whose lack of a row) the panel shows as read or
    // last saved; 0 for a new document or a copy not yet saved.
    int32_t shownFor_ = 0;
    int building_ = 0;                       // reactions wait while the build or a program change runs
    bool repaintQueued_ = false;
};

}  // namespace transport
