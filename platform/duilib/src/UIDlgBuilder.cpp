/*
 * Builds a tree of controls from an XML skin description. The text is first parsed into Node
 * elements; then the window attributes and the fonts and styles go to the manager, and finally
 * controls are made recursively from the first child that is not a definition. Definitions are
 * read before any control so that styles can be looked up whatever their place below the window.
 * The manager receives the controls, and the caller gets a plain pointer to the root, or null with
 * the reason in m_error.
 */
#include "UIDlgBuilder.h"

#include "UIControl.h"
#include "UIManager.h"

#include <QXmlStreamReader>
#include <QtDebug>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace DuiLib {

// An element of a skin description with its attributes in document order
// (order matters: a value is applied after the range that bounds it).
struct CDialogBuilder::Node
{
    QString tag;
    CStyleAttributes attributes;
    std::vector<Node> children;

    // Returns the fallback only when the attribute is absent; one that is present but empty gives
    // an empty string. hasAttribute tells the two apart.
    QString attribute(const QString& name, const QString& fallback = QString()) const
    {
        for (const auto& attribute : attributes) {
            if (attribute.first == name) {
                return attribute.second;
            }
        }
        return fallback;
    }
    bool hasAttribute(const QString& name) const
    {
        for (const auto& attribute : attributes) {
            if (attribute.first == name) {
                return true;
            }
        }
        return false;
    }
};

namespace {

using Node = CDialogBuilder::Node;

// Includes may nest, but not without end; so may controls.
constexpr int kMaxIncludeDepth = 4;
// Bounds the recursion in createControl as well, since that follows the parsed tree.
constexpr int kMaxNesting = 64;

// Fills the tree below root, keeping the path of open elements as a stack. Text between elements
// is ignored. On failure the tree may be partly filled, so the caller must discard it.
bool parse(const QByteArray& xml, Node* root, QString* error)
{
    QXmlStreamReader reader(xml);
    std::vector<Node*> open;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (open.size() >= static_cast<size_t>(kMaxNesting)) {
                *error = QStringLiteral("nested too deeply");
                return false;
            }
            Node* node = root;
            if (!open.empty()) {
                // Growing this vector can move its elements, but those are siblings that are
                // already closed. The pointers on the stack lead to elements whose own containing
                // vectors do not grow while they are open.
                open.back()->children.emplace_back();
                node = &open.back()->children.back();
            }
            node->tag = reader.name().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                node->attributes.append(
                    {attribute.name().toString(), attribute.value().toString()});
            }
            open.push_back(node);
        } else if (token == QXmlStreamReader::EndElement) {
            open.pop_back();
        }
    }
    // The loop also ends on malformed XML, so reaching the end does not yet mean success.
    if (reader.hasError()) {
        *error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
        return false;
    }
    return true;
}

// The table is built once, on the first call. Some tags share a class, such as "Edit" and
// "RichEdit". Tags are matched with their letter case, and an unknown one gives null so that the
// callback can be asked.
std::unique_ptr<CControlUI> makeControl(const QString& kind)
{
    static const std::map<QString, std::function<std::unique_ptr<CControlUI>()>> factories = {
        {"Control", [] { return std::make_unique<CControlUI>(); }},
        {"Container", [] { return std::make_unique<CContainerUI>(); }},
        {"VerticalLayout", [] { return std::make_unique<CVerticalLayoutUI>(); }},
        {"HorizontalLayout", [] { return std::make_unique<CHorizontalLayoutUI>(); }},
        {"Label", [] { return std::make_unique<CLabelUI>(); }},
        {"Text", [] { return std::make_unique<CLabelUI>(); }},
        {"Button", [] { return std::make_unique<CButtonUI>(); }},
        {"FadeButton", [] { return std::make_unique<CFadeButtonUI>(); }},
        {"Edit", [] { return std::make_unique<CRichEditUI>(); }},
        {"RichEdit", [] { return std::make_unique<CRichEditUI>(); }},
        {"RichEditEx", [] { return std::make_unique<CRichEditExUI>(); }},
        {"Progress", [] { return std::make_unique<CProgressUI>(); }},
        {"GifAnim", [] { return std::make_unique<CGifAnimUI>(); }},
        {"CheckBox", [] { return std::make_unique<CCheckBoxUI>(); }},
    };
    const auto it = factories.find(kind);
    return it != factories.end() ? it->second() : nullptr;
}

bool isDefinition(const QString& tag)
{
    return tag == QLatin1String("Include") || tag == QLatin1String("Font") ||
           tag == QLatin1String("Style");
}

} // namespace

CControlUI* CDialogBuilder::Create(const QString& file, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager)
{
    const QByteArray xml = CPaintManagerUI::LoadSkinFile(CPaintManagerUI::GetLayoutPath() + file);
    if (xml.isEmpty()) {
        m_error = QStringLiteral("no layout %1").arg(file);
        qWarning() << "skin:" << m_error;
        return nullptr;
    }
    return CreateFromXml(xml, callback, manager);
}

// The manager must not be null; the callback may be. Window settings go to the manager as they are
// read, so they stay in place even if the root control cannot be made afterwards.
CControlUI* CDialogBuilder::CreateFromXml(const QByteArray& xml, IDialogBuilderCallback* callback,
                                          CPaintManagerUI* manager)
{
    m_error.clear();
    Node window;
    if (!parse(xml, &window, &m_error)) {
        qWarning() << "skin:" << m_error;
        return nullptr;
    }
    if (window.tag != QLatin1String("Window")) {
        m_error = QStringLiteral("the root element is not a Window");
        return nullptr;
    }
    // A missing or short list leaves the manager's value untouched; the same goes for the caption
    // and the round corner.
    const QVector<int> size = detail::parseInts(window.attribute("size"));
    if (size.size() >= 2) {
        manager->SetInitSize(QSize(size[0], size[1]));
    }
    const QVector<int> caption = detail::parseInts(window.attribute("caption"));
    if (caption.size() >= 4) {
        // l, t, r, b; a bottom of 30 makes the top 30 pixels the caption.
        manager->SetCaptionRect(QRect(caption[0], caption[1], caption[2], caption[3]));
    }
    const QVector<int> corner = detail::parseInts(window.attribute("roundcorner"));
    if (corner.size() >= 2) {
        manager->SetRoundCorner(QSize(corner[0], corner[1]));
    }
    readDefinitions(window, manager, 0);
    // The first element that is not a definition becomes the root, and the loop returns there, so
    // further controls beside it are not built.
    for (const Node& child : window.children) {
        if (!isDefinition(child.tag)) {
            CControlUI* root = createControl(child, callback, manager);
            if (!root) {
                m_error = QStringLiteral("cannot create the root control %1").arg(child.tag);
            }
            return root;
        }
    }
    m_error = QStringLiteral("the window has no control");
    return nullptr;
}

// Looks at the direct children only. Included files are read the same way: their root tag is not
// checked, and controls in them are passed over.
void CDialogBuilder::readDefinitions(const Node& parent, CPaintManagerUI* manager, int depth)
{
    for (const Node& child : parent.children) {
        if (child.tag == QLatin1String("Include")) {
            const QString source = child.attribute("source");
            Node included;
            QString error;
            const QByteArray xml =
                CPaintManagerUI::LoadSkinFile(CPaintManagerUI::GetLayoutPath() + source);
            // The window starts at depth 0, so includes are followed at depths 0 to 3. A file that
            // includes itself is thus read a few times and then reported, where it would otherwise
            // recurse without end. A failed include is skipped and the remaining definitions are
            // still read.
            if (depth < kMaxIncludeDepth && !xml.isEmpty() && parse(xml, &included, &error)) {
                readDefinitions(included, manager, depth + 1);
            } else {
                qWarning() << "skin: cannot include" << source << error;
            }
        } else if (child.tag == QLatin1String("Font")) {
            QFont font(child.attribute("name"));
            // A font needs a pixel size above zero. A missing size means 12; zero, a negative
            // number or unreadable text ends up as 1.
            font.setPixelSize(qMax(1, child.attribute("size", "12").toInt()));
            font.setBold(child.attribute("bold") == QLatin1String("true"));
            manager->AddFont(child.attribute("id"), font);
        } else if (child.tag == QLatin1String("Style")) {
            CStyleAttributes attributes;
            for (const auto& attribute : child.attributes) {
                // The id is the key of the style and is not something to set on the controls that
                // use it.
                if (attribute.first != QLatin1String("id")) {
                    attributes.append(attribute);
                }
            }
            manager->AddStyle(child.attribute("id"), attributes);
        }
    }
}

CControlUI* CDialogBuilder::createControl(const Node& node, IDialogBuilderCallback* callback,
                                          CPaintManagerUI* manager)
{
    std::unique_ptr<CControlUI> made = makeControl(node.tag);
    // The callback is asked only for tags the table does not know, so it cannot replace a built-in
    // kind. What it returns is owned here until the manager takes it.
    if (!made && callback) {
        made.reset(callback->CreateControl(node.tag));
    }
    if (!made) {
        qWarning() << "skin: unknown control kind" << node.tag;
        return nullptr;
    }
    CControlUI* control = manager->AddControl(std::move(made));
    // The style goes first so that the element's own attributes override it: a style width of 80
    // and an own width of 100 end with 100.
    if (node.hasAttribute("style")) {
        for (const auto& attribute : manager->GetStyle(node.attribute("style"))) {
            control->SetAttribute(attribute.first, attribute.second);
        }
    }
    for (const auto& attribute : node.attributes) {
        if (attribute.first != QLatin1String("style")) {
            control->SetAttribute(attribute.first, attribute.second);
        }
    }
    // Tests the object and not the tag, so a control made by the callback can hold children if it
    // derives from CContainerUI. For other controls the children are dropped with a warning and
    // the control itself is kept.
    auto* container = dynamic_cast<CContainerUI*>(control);
    if (!container && !node.children.empty()) {
        qWarning() << "skin:" << node.tag << "cannot hold controls";
        return control;
    }
    for (const Node& child : node.children) {
        // A child that cannot be made is left out with its whole subtree, and its siblings are
        // still built. Definitions placed inside a control arrive here too and are treated as
        // unknown kinds unless the callback makes something of them.
        if (CControlUI* item = createControl(child, callback, manager)) {
            container->Add(item);
        }
    }
    return control;
}

} // namespace DuiLib
