// Conversion of a set of named text parameters by a rule tree in XML.
//
// A rule element (the root given to Build, and every "case" below it) applies when its match test
// and all its "condition" children hold; it then sets its "param" children, tries its "case"
// children in document order and stops all further processing when it has a "break" child:
//
//   <rules name="Format" match="*.pdf">
//     <condition or="true"> <match name="Dpi" match="300"/> <in name="Mode">fast
//                                                                    accurate</in> </condition>
//     <param name="Out" value="%Name%~002Dprinted"/>
//     <case name="Color" notmatch=""> <param name="Out" value="%Color%-%Out%"/> <break/> </case>
//   </rules>
//
// Match tests use file-name masks without regard to case ("match", "notmatch"; a mask without
// wildcards matches values that contain it, an empty mask asks for an empty or a non-empty value);
// "in" lists one value per line. A "param" value refers to
// other parameters as "%Name%" and to characters as "~" with four hexadecimal digits.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include "PObj/Map.h"
#include "PObj/Strings.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

// Parameter names (compared exactly) and their values, one value per name.
typedef PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString> CConversionParams;

class CParamsConvertor {
public:
    typedef XERCES_CPP_NAMESPACE::DOMElement DOMElement;

    // Starts from a copy of the input and applies the rule tree of the root. False when the root's
    // match test or one of its conditions fails, or when a "break" stopped the processing; the
    // parameters changed until then stay in the result either way.
    bool Build(DOMElement* root, const CConversionParams& input);

    // The working set: after Build, its result.
    const CConversionParams& GetParams() const { return params; }

    // The steps of the rule evaluation, one per element kind.
    // The match test of a rule element or a "match": "name", "match", "notmatch".
    bool check_Match(DOMElement* element) const;
    // Whether all "condition" children of a rule element hold, tried in document order.
    bool check_Conditions(DOMElement* element) const;
    // A "condition": the and-combination of its children, or the or-combination when "or" is true.
    bool check_Condition(DOMElement* element) const;
    // One child of a condition, evaluated by its name.
    bool check_selectConditionType(DOMElement* element) const;
    // A "not": the negation of what the element would give as a condition.
    bool check_Not(DOMElement* element) const;
    // An "in": whether the parameter's value is one of the lines of the text, ignoring case.
    bool check_In(DOMElement* element) const;
    // Whether the element has a "break" child.
    bool check_Break(DOMElement* element) const;
    // Applies the "param" children in document order.
    void parse_Params(DOMElement* element);
    void parse_Param(DOMElement* element);
    // Processes the "case" children in document order; false when a "break" stopped processing.
    bool parse_Cases(DOMElement* element);
    // Processes one rule element: true when it does not apply or processing goes on after it.
    bool parse_Case(DOMElement* element);

private:
    CConversionParams params;
};
