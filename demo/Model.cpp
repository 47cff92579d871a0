/*
 * Generates a made-up stock database and streams it table by table to a Writer, drawing its random
 * values from one seeded source. Generator::run fixes the order: master tables, then the movement
 * ledger, then the invoices. The ledger draws from the materials built earlier and tracks the
 * stock of each material and warehouse, so that ordinary exits take only what is there. Invoices
 * arise while the ledger is being written and wait in memory until its table has ended.
 */
#include "Model.h"

#include "Logo.h"
#include "Random.h"

#include <QColor>
#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace orvek::demo {
namespace {

using Row = std::vector<QVariant>;

const QDate kFirstDay(2024, 1, 1);
// The last day is included: today() spreads the movements evenly over the whole range, 731 days.
const QDate kLastDay(2025, 12, 31);
// Inactive warehouses were closed in mid-2024; they only hold movements from before.
const QDate kClosingDay(2024, 7, 1);
// With 250000 movements, progress is reported at 100000 and 200000.
constexpr qint64 kProgressStep = 100000;

struct Company {
    // Warehouses refer to this code, whereas drawCompany picks by position in the list, so it
    // expects at least two entries.
    qint64 code;
    const char* legalName;
    const char* tradeName;
    const char* initials;
    QColor colour;
};

// Hand-aligned data tables.
// clang-format off
const QList<Company> kCompanies = {
    {1, "Metalúrgica Horizonte Ltda", "Horizonte", "MH", QColor(31, 78, 153)},
    {2, "Construtora Vale do Sol S.A.", "Vale do Sol", "VS", QColor(179, 89, 0)},
};

struct Warehouse {
    // Must stay below 100, because stock() packs it into the last two digits of its key.
    qint64 code;
    qint64 company;
    const char* name;
    const char* description;
    bool active;
};

// Each company needs at least one active warehouse. Without one, openWarehouses would return an
// empty list after the closing day, and invoice and plainEntry pick from that list without testing
// it.
const QList<Warehouse> kWarehouses = {
    {1, 1, "Almoxarifado Central", "ALMOXARIFADO CENTRAL", true},
    {2, 1, "Almoxarifado de Manutenção", "ALMOXARIFADO DE MANUTENÇÃO", true},
    {3, 1, "Almoxarifado Filial Contagem", "ALMOXARIFADO FILIAL", true},
    {4, 1, "Almoxarifado Filial Betim", "ALMOXARIFADO FILIAL", true},
    {5, 1, "Depósito Antigo", "DEPÓSITO ANTIGO", false},
    {6, 2, "Canteiro Obra Norte", "CANTEIRO OBRA NORTE", true},
    {7, 2, "Canteiro Obra Sul", "CANTEIRO OBRA SUL", true},
    {8, 2, "Depósito Desativado", "DEPÓSITO DESATIVADO", false},
};

// Each unit named by a group below must be listed here, as must "CX", which the boxed oil uses.
const QList<QPair<const char*, const char*>> kUnits = {
    {"UN", "Unidade"}, {"PC", "Peça"}, {"KG", "Quilograma"}, {"M", "Metro"}, {"L", "Litro"},
    {"CX", "Caixa"}, {"SC", "Saco"}, {"PAR", "Par"}, {"M3", "Metro cúbico"}, {"RL", "Rolo"},
};

// Describes one material group; every base is combined with every variant, so three bases and four
// variants give twelve materials.
struct GroupSpec {
    const char* family;
    const char* name;
    const char* unit;
    double minPrice, maxPrice;
    double maxQuantity;   // of one entry
    bool directApplication;
    QList<const char*> bases;
    QList<const char*> variants;  // empty: the base alone
};

// Order matters: families are numbered by first appearance, groups by position and materials in
// sequence from 1001. The first group takes 1001 to 1012, and a row inserted in the middle shifts
// all later codes.
const QList<GroupSpec> kGroups = {
    {"FERRAGENS", "PARAFUSOS", "PC", 0.15, 2.5, 500, false,
     {"PARAFUSO SEXTAVADO ZINCADO", "PARAFUSO ALLEN CABEÇA CILÍNDRICA", "PARAFUSO AUTOATARRACHANTE"},
     {"M6 X 20", "M8 X 30", "M10 X 40", "M12 X 60"}},
    {"FERRAGENS", "PORCAS E ARRUELAS", "PC", 0.05, 0.9, 800, false,
     {"PORCA SEXTAVADA", "ARRUELA LISA", "ARRUELA DE PRESSÃO"}, {"M6", "M8", "M10", "M12"}},
    {"FERRAGENS", "PREGOS", "KG", 12, 25, 60, false, {"PREGO COM CABEÇA"}, {"12 X 12", "15 X 15", "17 X 27", "18 X 30"}},
    {"ELÉTRICA", "CABOS E FIOS", "M", 1.2, 9, 400, false, {"CABO FLEXÍVEL 750V"},
     {"1,5 MM²", "2,5 MM²", "4,0 MM²", "6,0 MM²", "10,0 MM²"}},
    {"ELÉTRICA", "DISJUNTORES", "UN", 12, 85, 40, false,
     {"DISJUNTOR TERMOMAGNÉTICO MONOPOLAR", "DISJUNTOR TERMOMAGNÉTICO BIPOLAR"}, {"10A", "16A", "20A", "32A"}},
    {"ELÉTRICA", "ILUMINAÇÃO", "UN", 8, 60, 60, false, {"LÂMPADA LED BULBO", "LUMINÁRIA LED TUBULAR"},
     {"9W", "12W", "18W", "36W"}},
    {"HIDRÁULICA", "TUBOS", "M", 4, 30, 120, false, {"TUBO PVC SOLDÁVEL", "TUBO PVC ESGOTO"},
     {"25 MM", "32 MM", "50 MM", "100 MM"}},
    {"HIDRÁULICA", "CONEXÕES", "PC", 0.8, 15, 200, false, {"JOELHO 90° PVC", "TÊ PVC SOLDÁVEL", "LUVA PVC SOLDÁVEL"},
     {"25 MM", "32 MM", "50 MM"}},
    {"HIDRÁULICA", "REGISTROS", "UN", 25, 180, 20, false, {"REGISTRO DE GAVETA BRUTO", "REGISTRO DE ESFERA PVC"},
     {"1/2\"", "3/4\"", "1\""}},
    {"CONSTRUÇÃO CIVIL", "CIMENTO E ARGAMASSA", "SC", 25, 45, 200, true,
     {"CIMENTO CP II-E-32 50 KG", "ARGAMASSA AC-I 20 KG", "ARGAMASSA AC-III 20 KG", "CAL HIDRATADA CH-III 20 KG"}, {}},
    {"CONSTRUÇÃO CIVIL", "AGREGADOS", "M3", 90, 160, 30, true, {"AREIA MÉDIA LAVADA", "BRITA 1", "PEDRISCO"}, {}},
    {"CONSTRUÇÃO CIVIL", "BLOCOS E TIJOLOS", "UN", 1.2, 5, 2000, false,
     {"BLOCO DE CONCRETO 14 X 19 X 39", "BLOCO CERÂMICO 9 X 19 X 29", "TIJOLO MACIÇO"}, {}},
    {"EPI", "LUVAS", "PAR", 3, 25, 100, false, {"LUVA DE RASPA CANO CURTO", "LUVA NITRÍLICA", "LUVA DE VAQUETA"},
     {"TAM. 9", "TAM. 10"}},
    {"EPI", "CALÇADOS", "PAR", 60, 140, 20, false, {"BOTINA DE SEGURANÇA COM BICO DE AÇO"},
     {"Nº 38", "Nº 40", "Nº 42", "Nº 44"}},
    {"EPI", "PROTEÇÃO VISUAL E AUDITIVA", "UN", 4, 35, 80, false,
     {"ÓCULOS DE PROTEÇÃO INCOLOR", "PROTETOR AURICULAR TIPO PLUG", "PROTETOR FACIAL"}, {}},
    {"LUBRIFICANTES E QUÍMICOS", "ÓLEOS", "L", 18, 45, 200, false,
     {"ÓLEO LUBRIFICANTE 20W50", "ÓLEO HIDRÁULICO ISO 68", "ÓLEO PARA ENGRENAGENS 90"}, {}},
    {"LUBRIFICANTES E QUÍMICOS", "GRAXAS", "KG", 25, 60, 50, false, {"GRAXA DE LÍTIO MP2", "GRAXA GRAFITADA"}, {}},
    {"LUBRIFICANTES E QUÍMICOS", "SOLVENTES", "L", 12, 30, 100, false,
     {"DESENGRAXANTE INDUSTRIAL", "ÁLCOOL ISOPROPÍLICO", "THINNER"}, {}},
    {"ESCRITÓRIO E LIMPEZA", "PAPELARIA", "CX", 18, 40, 30, false,
     {"PAPEL SULFITE A4 75 G", "CANETA ESFEROGRÁFICA AZUL", "PASTA SUSPENSA"}, {}},
    {"ESCRITÓRIO E LIMPEZA", "LIMPEZA", "UN", 3, 25, 60, false,
     {"DETERGENTE NEUTRO 5 L", "SACO DE LIXO 100 L", "PANO DE CHÃO"}, {}},
};

const QList<const char*> kSupplierKinds = {"Comercial", "Distribuidora", "Ferragens", "Casa", "Atacadão",
                                           "Elétrica", "Hidráulica", "Materiais de Construção"};
const QList<const char*> kCustomerKinds = {"Construtora", "Indústria", "Serralheria", "Oficina Mecânica",
                                           "Condomínio", "Prefeitura Municipal de"};
const QList<const char*> kPlaceNames = {"São Jorge", "Bandeirantes", "Minas Gerais", "Paulista", "Horizonte",
                                        "Triângulo", "Santa Luzia", "Boa Vista", "Central", "Nordeste",
                                        "Vale do Aço", "Contagem", "Itaúna", "Serra Verde", "Ouro Preto"};
const QList<const char*> kCompanySuffixes = {"Ltda", "S.A.", "Eireli", "ME", "Ltda EPP"};

// A cost object's code is its position plus one, so the sixteen entries have codes 1 to 16, the
// range takeOut draws from.
const QList<const char*> kCostObjects = {
    "Manutenção preventiva - Linha 1", "Manutenção corretiva - Linha 2", "Obra Residencial Jardim das Flores",
    "Obra Comercial Centro", "Administração", "Almoxarifado - consumo próprio", "Segurança do Trabalho",
    "Frota de veículos", "Caldeiraria", "Usinagem", "Pintura", "Expedição", "Obra Galpão Industrial",
    "Reforma da sede", "Projeto Eficiência Energética", "Laboratório de Qualidade",
};

struct MovementType {
    qint64 code;
    const char* description;
    const char* operation;
};

// The values run from 1 to 8 and are written to both the type table and the ledger, so a new name
// in the middle would renumber those after it.
enum TypeCode : qint64 {
    kInventoryIn = 1, kRequisitionReturn, kProduction, kInventoryOut, kInternalUse, kLoss, kSale, kDonation
};

// The letter must agree with the one the generator passes to movement() for the same type: "E"
// adds to the stock and "S" takes from it.
const QList<MovementType> kMovementTypes = {
    {kInventoryIn, "Ajuste de inventário - entrada", "E"}, {kRequisitionReturn, "Devolução de requisição", "E"},
    {kProduction, "Entrada por produção", "E"},           {kInventoryOut, "Ajuste de inventário - saída", "S"},
    {kInternalUse, "Consumo interno", "S"},               {kLoss, "Perda / avaria", "S"},
    {kSale, "Venda de material", "S"},                    {kDonation, "Doação", "S"},
};

struct Material {
    qint64 code;
    QString name;
    QString unit;
    qint64 family;
    qint64 group;
    bool directApplication;
    double price;
    double maxQuantity;
    // True for units that are measured and not counted; quantities then keep one decimal instead
    // of being whole.
    bool fractional;
};

// What the report tells apart; the generator makes each at least once before drawing them
// at random.
enum class Kind {
    SupplierInvoice, CustomerReturn, AdjustmentEntry, InventoryEntry, ExitWithCostObject,
    ExitWithoutCostObject, Transfer, ZeroQuantity, ExitBeyondStock
};
// The entries come before the exits and the transfer, so those have stock to draw on. An exit or
// transfer that finds none is replaced by an entry, and a very small movement count ends the
// ledger before the list is used up.
const QList<Kind> kEveryKind = {Kind::SupplierInvoice, Kind::CustomerReturn, Kind::AdjustmentEntry,
                                Kind::InventoryEntry, Kind::ExitWithCostObject, Kind::ExitWithoutCostObject,
                                Kind::Transfer, Kind::ZeroQuantity, Kind::ExitBeyondStock};

// Exactly one of supplier and customer is set, depending on whether the invoice is a purchase or a
// return.
struct Invoice {
    qint64 sequence;
    qint64 company;
    QString number;
    QDate issued;
    QDate entered;
    qint64 supplier;  // 0: none
    qint64 customer;  // 0: none
};

struct InvoiceItem {
    qint64 invoice;
    // Sequence number of the ledger row written for this item, which links the two tables.
    qint64 movement;
    qint64 material;
    double quantity;
    double unitValue;
};
// clang-format on

class Generator {
public:
    // The writer and the progress callback are held by reference and must outlive the generator.
    Generator(const Model::Options& options, Writer& writer, const Model::Progress& progress)
        : options_(options), random_(options.seed), writer_(writer), progress_(progress)
    {}

    qint64 run()
    {
        // The call order is part of the result: all steps share one random source, so moving a
        // step or adding a draw changes the values drawn after it. Materials must exist before the
        // ledger, and the ledger must be complete before the invoices.
        writeCompanies();
        writeUnits();
        writeFamiliesGroupsAndMaterials();
        writeWarehouses();
        writeParties();
        writeMovementTypes();
        writeLedger();
        writeInvoices();
        // Committed once, after every table has ended; an exception in any earlier step leaves
        // this call unreached.
        writer_.commit();
        return rows_;
    }

private:
    void table(const char* name, const QStringList& columns, const std::vector<Row>& rows)
    {
        writer_.beginTable(QString::fromUtf8(name), columns);
        for (const Row& r : rows)
            put(r);
        writer_.endTable();
    }

    // Every row passes through here, including those of the streamed tables, so that the total
    // returned by run() is right.
    void put(const Row& r)
    {
        writer_.row(r);
        ++rows_;
    }

    // Only the punctuation and the "0001" part are fixed; the last two digits are random like the
    // others, not calculated from them.
    QString cnpj()
    {
        return QStringLiteral("%1.%2.%3/0001-%4")
            .arg(random_.between(qint64(10), qint64(99)))
            .arg(random_.between(qint64(100), qint64(999)))
            .arg(random_.between(qint64(100), qint64(999)))
            .arg(random_.between(qint64(10), qint64(99)));
    }

    void writeCompanies()
    {
        std::vector<Row> rows;
        for (const Company& c : kCompanies)
            rows.push_back({c.code, QString::fromUtf8(c.legalName), QString::fromUtf8(c.tradeName), cnpj(),
                            logoBitmap(QString::fromUtf8(c.initials), c.colour)});
        table("orvek_fis.empresa", {"codigo_empresa", "razao_social", "nome_fantasia", "cnpj", "logotipo"},
              rows);
    }

    void writeUnits()
    {
        std::vector<Row> rows;
        for (const auto& [code, description] : kUnits)
            rows.push_back({QString::fromUtf8(code), QString::fromUtf8(description)});
        table("orvek_mat.unidade_medida", {"codigo_unidade_medida", "descricao"}, rows);
    }

    void writeFamiliesGroupsAndMaterials()
    {
        QHash<QString, qint64> families;
        std::vector<Row> familyRows, groupRows;
        qint64 groupCode = 0;
        // Incremented before use, so the first material is 1001.
        qint64 materialCode = 1000;
        for (const GroupSpec& g : kGroups) {
            const QString family = QString::fromUtf8(g.family);
            if (!families.contains(family)) {
                // The size is read before the insertion, so the first family gets 1 and a family
                // seen again keeps its code.
                const qint64 code = families.size() + 1;
                families.insert(family, code);
                familyRows.push_back({code, family});
            }
            ++groupCode;
            groupRows.push_back({groupCode, families[family], QString::fromUtf8(g.name)});
            // A group without variants gets a single empty one, so the inner loop still runs once
            // per base. The trim below then removes the trailing space, and "BRITA 1 " becomes
            // "BRITA 1".
            const QList<const char*> variants = g.variants.isEmpty() ? QList<const char*>{""} : g.variants;
            for (const char* base : g.bases)
                for (const char* variant : variants) {
                    const QString name =
                        (QString::fromUtf8(base) + u' ' + QString::fromUtf8(variant)).trimmed();
                    const bool fractional = qstrcmp(g.unit, "KG") == 0 || qstrcmp(g.unit, "M") == 0
                                            || qstrcmp(g.unit, "L") == 0 || qstrcmp(g.unit, "M3") == 0;
                    materials_.push_back({++materialCode, name, QString::fromUtf8(g.unit), families[family],
                                          groupCode, g.directApplication,
                                          roundTo(random_.between(g.minPrice, g.maxPrice), 2), g.maxQuantity,
                                          fractional});
                }
        }
        // The same oil also bought by the box: two materials, one name.
        Material box = materials_.front();
        for (const Material& m : materials_)
            if (m.name.startsWith(u"ÓLEO LUBRIFICANTE"))
                box = m;
        box.code = ++materialCode;
        box.unit = QStringLiteral("CX");
        // A box costs twelve times the single unit, so 20.00 becomes 240.00. Family, group and
        // name stay those of the copied oil.
        box.price = roundTo(box.price * 12, 2);
        box.fractional = false;
        // This must be the last addition to materials_. The ledger keeps pointers and references
        // to its elements, and growing the vector later could move them.
        materials_.push_back(box);

        table("orvek_mat.familia", {"codigo_familia", "nome"}, familyRows);
        table("orvek_mat.grupo", {"codigo_grupo", "codigo_familia", "nome"}, groupRows);
        std::vector<Row> rows;
        for (const Material& m : materials_)
            rows.push_back({m.code, m.name, m.unit, m.family, m.group, qint64(m.directApplication ? 1 : 0)});
        table("orvek_mat.material",
              {"codigo_material", "nome", "codigo_unidade_medida", "codigo_familia", "codigo_grupo",
               "aplicacao_direta"},
              rows);
    }

    void writeWarehouses()
    {
        std::vector<Row> rows;
        for (const Warehouse& w : kWarehouses)
            rows.push_back({w.code, w.company, QString::fromUtf8(w.name), QString::fromUtf8(w.description),
                            qint64(w.active ? 1 : 0)});
        table("orvek_mat.almoxarifado",
              {"codigo_almoxarifado", "codigo_empresa", "nome", "descricao", "ativo"}, rows);
    }

    // Joins a kind, a place and a suffix, as in "Distribuidora Santa Luzia Ltda". Names may
    // repeat; the code is what identifies a party.
    QString partyName(const QList<const char*>& kinds)
    {
        return QStringLiteral("%1 %2 %3")
            .arg(QString::fromUtf8(random_.pick(kinds)), QString::fromUtf8(random_.pick(kPlaceNames)),
                 QString::fromUtf8(random_.pick(kCompanySuffixes)));
    }

    void writeParties()
    {
        std::vector<Row> suppliers, customers, costObjects;
        for (qint64 code = 1; code <= kSuppliers; ++code)
            suppliers.push_back({code, partyName(kSupplierKinds), cnpj()});
        for (qint64 code = 1; code <= kCustomers; ++code)
            customers.push_back({code, partyName(kCustomerKinds), cnpj()});
        for (qsizetype i = 0; i < kCostObjects.size(); ++i)
            costObjects.push_back({qint64(i + 1), QString::fromUtf8(kCostObjects[i])});
        table("orvek_mat.fornecedor", {"codigo_fornecedor", "razao_social", "cnpj"}, suppliers);
        table("orvek_fin.cliente", {"codigo_cliente", "razao_social", "cnpj"}, customers);
        table("orvek_ger.objeto_custo", {"codigo_objeto_custo", "descricao"}, costObjects);
    }

    void writeMovementTypes()
    {
        std::vector<Row> rows;
        for (const MovementType& t : kMovementTypes)
            rows.push_back({t.code, QString::fromUtf8(t.description), QString::fromUtf8(t.operation)});
        table("orvek_mat.tipo_movimentacao", {"codigo_tipo_movimentacao", "descricao", "operacao"}, rows);
    }

    // ---- the ledger ----

    void writeLedger()
    {
        writer_.beginTable(QStringLiteral("orvek_mat.conta_corrente_estoque"),
                           {"sequencial_material", "codigo_empresa", "codigo_material", "codigo_almoxarifado",
                            "data_saldo", "documento", "operacao", "especie", "quantidade", "valor_unitario",
                            "codigo_objeto_custo", "codigo_tipo_movimentacao"});
        qsizetype event = 0;
        // Events and movements are counted apart because one event can write several rows: up to
        // five for an invoice, two for a transfer. Both respect remaining(), so the loop stops at
        // exactly the requested number. With a count of zero or less nothing is generated and
        // today() never divides by it.
        while (movement_ < options_.movements) {
            const Kind kind = event < kEveryKind.size() ? kEveryKind[event] : drawKind();
            ++event;
            generate(kind);
        }
        writer_.endTable();
    }

    Kind drawKind()
    {
        // The thresholds are cumulative, so each share is the distance from the one before:
        // ExitWithCostObject covers 0.32 to 0.67, or 35 percent, and ExitBeyondStock takes the
        // last 2 percent. Changing one threshold alters two neighbouring shares.
        const double r = random_.unit();
        if (r < 0.22)
            return Kind::SupplierInvoice;
        if (r < 0.26)
            return Kind::CustomerReturn;
        if (r < 0.30)
            return Kind::AdjustmentEntry;
        if (r < 0.32)
            return Kind::InventoryEntry;
        if (r < 0.67)
            return Kind::ExitWithCostObject;
        if (r < 0.86)
            return Kind::ExitWithoutCostObject;
        if (r < 0.97)
            return Kind::Transfer;
        if (r < 0.98)
            return Kind::ZeroQuantity;
        return Kind::ExitBeyondStock;
    }

    void generate(Kind kind)
    {
        switch (kind) {
        case Kind::SupplierInvoice:
            invoice(false);
            break;
        case Kind::CustomerReturn:
            invoice(true);
            break;
        case Kind::AdjustmentEntry:
            plainEntry("AJE", random_.chance(0.5) ? kRequisitionReturn : kProduction, false);
            break;
        case Kind::InventoryEntry:
            plainEntry("INV", kInventoryIn, false);
            break;
        case Kind::ZeroQuantity:
            // Takes the normal entry path with a quantity of 0, which leaves the stock unchanged.
            plainEntry("AJE", kInventoryIn, true);
            break;
        case Kind::ExitWithCostObject:
            takeOut(true, false);
            break;
        case Kind::ExitWithoutCostObject:
            takeOut(false, false);
            break;
        case Kind::ExitBeyondStock:
            takeOut(random_.chance(0.5), true);
            break;
        case Kind::Transfer:
            transfer();
            break;
        }
    }

    QDate today() const
    {
        // The movement counter serves as the clock, so dates never go backwards. With 1000
        // movements, counter 500 gives 500 * 731 / 1000 = 365 days after the first day, and the
        // last value, 999, gives 730, which is the last day.
        return kFirstDay.addDays(movement_ * (kFirstDay.daysTo(kLastDay) + 1) / options_.movements);
    }

    const Company& drawCompany() { return kCompanies[random_.chance(0.6) ? 0 : 1]; }

    // Returns pointers into the constant warehouse list, so they stay valid and the same warehouse
    // always has the same address; transfer relies on this to remove the source from the targets.
    QList<const Warehouse*> openWarehouses(qint64 company) const
    {
        QList<const Warehouse*> open;
        for (const Warehouse& w : kWarehouses)
            if (w.company == company && (w.active || today() < kClosingDay))
                open.push_back(&w);
        return open;
    }

    const Material& drawMaterial()
    {
        return materials_[random_.between(qint64(0), qint64(materials_.size()) - 1)];
    }

    double entryQuantity(const Material& m)
    {
        // Ranges from a quarter of the group's maximum up to all of it: a maximum of 500 gives 125
        // to 500. Counted units are rounded down but never below 1.
        const double q = random_.between(m.maxQuantity / 4, m.maxQuantity);
        return m.fractional ? roundTo(q, 1) : std::max(1.0, std::floor(q));
    }

    // Purchase prices vary from 90 to 115 percent of the list price, so a price of 10.00 gives
    // 9.00 to 11.50. Exits and transfers use the list price itself.
    double entryPrice(const Material& m) { return roundTo(m.price * random_.between(0.9, 1.15), 4); }

    static double roundTo(double value, int decimals)
    {
        // For 12.34567 with two decimals the scaled value 1234.567 rounds to 1235, giving 12.35.
        const double scale = std::pow(10.0, decimals);
        return std::round(value * scale) / scale;
    }

    struct Stocked {
        const Material* material;
        const Warehouse* warehouse;
    };

    // Material 1001 in warehouse 3 has the key 100103. A pair seen for the first time is inserted
    // with 0. The reference should be used at once, since a later insertion can move the hash's
    // contents.
    double& stock(const Material& m, const Warehouse& w) { return stock_[m.code * 100 + w.code]; }

    // A (material, warehouse) that received stock, still open, with at least minimum in it.
    std::optional<Stocked> drawStocked(double minimum)
    {
        // Tries at most eight random picks instead of searching the whole list, so it can return
        // nothing although a suitable pair exists; callers must handle that. A pair is listed once
        // per entry it received, which makes busy pairs likelier. Even a minimum of 0 turns away
        // pairs whose stock is negative.
        for (int attempt = 0; attempt < 8 && !stocked_.empty(); ++attempt) {
            const Stocked s = stocked_[random_.between(qint64(0), qint64(stocked_.size()) - 1)];
            if ((s.warehouse->active || today() < kClosingDay) && stock(*s.material, *s.warehouse) >= minimum)
                return s;
        }
        return std::nullopt;
    }

    // The single place where ledger rows are written, so row, counter and stock change together.
    // The material and warehouse must be elements of materials_ and kWarehouses, because their
    // addresses are kept. Returns the sequence number for the invoice items to refer to.
    qint64 movement(qint64 company, const Material& m, const Warehouse& w, const QString& document,
                    const char* operation, const char* kind, double quantity, const QVariant& unitValue,
                    const QVariant& costObject, const QVariant& type)
    {
        // The date is read before the counter advances. Afterwards, the last of 1000 movements
        // would give 1000 * 731 / 1000 = 731 and fall one day past the range.
        const QDate day = today();
        const qint64 sequence = ++movement_;
        put({sequence, company, m.code, w.code, day, document, QString::fromLatin1(operation),
             QString::fromLatin1(kind), quantity, unitValue, costObject, type});
        double& s = stock(m, w);
        if (operation[0] == 'E') {
            s += quantity;
            // An entry of zero adds nothing, so it does not make the pair a candidate for exits.
            if (quantity > 0)
                stocked_.push_back({&m, &w});
        } else {
            s -= quantity;
        }
        if (progress_ && movement_ % kProgressStep == 0)
            progress_(movement_);
        return sequence;
    }

    qint64 remaining() const { return options_.movements - movement_; }

    void invoice(bool customerReturn)
    {
        const Company& company = drawCompany();
        const auto warehouses = openWarehouses(company.code);
        const Warehouse& w = *random_.pick(warehouses);
        // Capped by the rows still allowed: if five items are drawn with three movements left, the
        // invoice gets three.
        const qint64 items =
            std::min(remaining(), random_.between(qint64(1), customerReturn ? qint64(2) : qint64(5)));
        Invoice inv{
            qint64(invoices_.size()) + 1,
            company.code,
            QStringLiteral("%1").arg(random_.between(qint64(1000), qint64(999999)), 6, 10, QChar(u'0')),
            today().addDays(-random_.between(qint64(0), qint64(5))),
            today(),
            customerReturn ? 0 : random_.between(qint64(1), kSuppliers),
            customerReturn ? random_.between(qint64(1), kCustomers) : 0};
        const char* kind = customerReturn ? "NFR" : "NFE";
        for (qint64 i = 0; i < items; ++i) {
            const Material& m = drawMaterial();
            const double quantity =
                customerReturn ? std::max(1.0, std::floor(entryQuantity(m) / 10)) : entryQuantity(m);
            const double price = customerReturn ? m.price : entryPrice(m);
            // The two empty values are the cost object and the movement type, which invoice rows
            // leave null.
            const qint64 seq = movement(company.code, m, w, inv.number, "E", kind, quantity, price, {}, {});
            items_.push_back({inv.sequence, seq, m.code, quantity, price});
        }
        invoices_.push_back(inv);
    }

    void plainEntry(const char* kind, qint64 type, bool zeroQuantity)
    {
        const Company& company = drawCompany();
        const Material& m = drawMaterial();
        const Warehouse& w = *random_.pick(openWarehouses(company.code));
        // Adjustments are a fifth of a normal entry: 400 drawn gives 80, and anything under 5
        // gives 1.
        const double quantity = zeroQuantity ? 0.0 : std::max(1.0, std::floor(entryQuantity(m) / 5));
        movement(
            company.code, m, w,
            QStringLiteral("%1-%2").arg(QString::fromLatin1(kind)).arg(movement_ + 1, 7, 10, QChar(u'0')),
            "E", kind, quantity, entryPrice(m), {}, type);
    }

    void takeOut(bool withCostObject, bool beyondStock)
    {
        // An ordinary exit needs at least 1 in stock, which keeps the lower bounds of the draws
        // below within what is available. An exit beyond stock accepts a pair at 0.
        const auto s = drawStocked(beyondStock ? 0.0 : 1.0);
        if (!s) {
            invoice(false);  // nothing to take out yet: stock comes in first
            return;
        }
        const Material& m = *s->material;
        const Warehouse& w = *s->warehouse;
        const double available = stock(m, w);
        double quantity;
        if (beyondStock) {
            // Rounding down and adding at least 1 always exceeds the stock: with 7.4 available and
            // 3 drawn, 10 leaves and -2.6 remains.
            quantity = std::floor(std::max(available, 0.0)) + random_.between(qint64(1), qint64(10));
        } else {
            // An exit takes at most a third of the group's maximum entry, and never more than is
            // available: with a maximum of 120 and 50 in stock, the limit is 40.
            const double most = std::min(available, std::max(1.0, m.maxQuantity / 3));
            quantity = m.fractional ? roundTo(random_.between(0.1, most), 1)
                                    : std::floor(random_.between(1.0, most));
            quantity = std::max(quantity, m.fractional ? 0.1 : 1.0);
        }
        QVariant costObject, type;
        const char* kind;
        if (withCostObject) {
            kind = "REQ";
            costObject = random_.between(qint64(1), qint64(kCostObjects.size()));
        } else {
            // Document kind and movement type are drawn as a pair, so a sale is always NFS. Three
            // of the five pairs are AJS.
            static const QList<QPair<const char*, qint64>> exitsWithoutCostObject = {{"NFS", kSale},
                                                                                     {"AJS", kInternalUse},
                                                                                     {"AJS", kLoss},
                                                                                     {"AJS", kDonation},
                                                                                     {"INV", kInventoryOut}};
            const auto& [k, t] = random_.pick(exitsWithoutCostObject);
            kind = k;
            type = t;
        }
        movement(
            w.company, m, w,
            QStringLiteral("%1-%2").arg(QString::fromLatin1(kind)).arg(movement_ + 1, 7, 10, QChar(u'0')),
            "S", kind, quantity, m.price, costObject, type);
    }

    void transfer()
    {
        const auto s = drawStocked(1.0);
        // A transfer needs two rows; with only one movement left it would be an exit without its
        // matching entry, so a single adjustment entry is written instead.
        if (!s || remaining() < 2) {
            plainEntry("AJE", kProduction, false);
            return;
        }
        QList<const Warehouse*> targets = openWarehouses(s->warehouse->company);
        // The source was open when drawn, so it is among the targets and must be removed, or stock
        // could be transferred to where it already is.
        targets.removeAll(s->warehouse);
        if (targets.isEmpty()) {
            plainEntry("AJE", kProduction, false);
            return;
        }
        const Warehouse& to = *random_.pick(targets);
        const Material& m = *s->material;
        // Whole units, from 1 up to the entire stock; drawStocked has ensured that at least 1 is
        // there.
        const double quantity = std::floor(random_.between(1.0, stock(m, *s->warehouse)));
        // TRM when the maintenance warehouse is one of the ends.
        const char* kind = (s->warehouse->code == 2 || to.code == 2) ? "TRM" : "TRA";
        // Built once, before either row advances the counter, so both ends share one document:
        // movements 41 and 42 both carry "TRA-0000041".
        const QString document =
            QStringLiteral("%1-%2").arg(QString::fromLatin1(kind)).arg(movement_ + 1, 7, 10, QChar(u'0'));
        // Source and target belong to the same company, so the target's company is right for both
        // rows, and equal quantities leave the company's total unchanged.
        movement(to.company, m, *s->warehouse, document, "S", kind, quantity, m.price, {}, {});
        movement(to.company, m, to, document, "E", kind, quantity, m.price, {}, {});
    }

    void writeInvoices()
    {
        // Runs after the ledger has ended, so one table is open at a time. Items follow their
        // invoices and carry both the invoice number and the ledger sequence.
        writer_.beginTable(QStringLiteral("orvek_mat.nota_entrada"),
                           {"sequencial_nota_entrada", "codigo_empresa", "numero_nota", "serie",
                            "data_emissao", "data_entrada", "codigo_fornecedor", "codigo_cliente"});
        for (const Invoice& i : invoices_)
            put({i.sequence, i.company, i.number, QStringLiteral("1"), i.issued, i.entered,
                 i.supplier ? QVariant(i.supplier) : QVariant(),
                 i.customer ? QVariant(i.customer) : QVariant()});
        writer_.endTable();
        writer_.beginTable(QStringLiteral("orvek_mat.item_entrada"),
                           {"sequencial_nota_entrada", "sequencial_material", "codigo_material", "quantidade",
                            "valor_unitario"});
        for (const InvoiceItem& i : items_)
            put({i.invoice, i.movement, i.material, i.quantity, i.unitValue});
        writer_.endTable();
    }

    // These counts set the codes written by writeParties as well as the range invoice draws from,
    // so every reference has its row.
    static constexpr qint64 kSuppliers = 40;
    static constexpr qint64 kCustomers = 30;

    Model::Options options_;
    Random random_;
    Writer& writer_;
    const Model::Progress& progress_;
    qint64 rows_ = 0;
    // Number of ledger rows so far, which is also the last sequence number used and the input to
    // today().
    qint64 movement_ = 0;
    std::vector<Material> materials_;
    QHash<qint64, double> stock_;
    // Only ever grows: emptied or closed pairs stay in it and are filtered by drawStocked.
    std::vector<Stocked> stocked_;
    std::vector<Invoice> invoices_;
    std::vector<InvoiceItem> items_;
};

}  // namespace

qint64 Model::write(Writer& writer, const Progress& progress) const
{
    // A new generator for each call starts again from the seed with empty stock, so nothing
    // carries over between writes.
    return Generator(options_, writer, progress).run();
}

}  // namespace orvek::demo
