// Declarations that the naming rule must report (marked `reported: <kind>`) beside a few that it
// must accept, one group per kind of identifier. scripts/check-naming runs clang-tidy on this
// file; it is built into no program. The exceptions of one kind (scripts/naming_exceptions.txt)
// are used here under other kinds, where they must still be reported.

namespace BadSpace {  // reported: namespace
int in_bad_space;
}  // namespace BadSpace
namespace good_space {

class badClass {};  // reported: class
class GoodClass {};
struct bad_struct {};  // reported: struct
struct GoodStruct {};
enum class badEnum { kGood };  // reported: enum
enum class GoodEnum { kGood };
enum class OtherEnum { kFine, BadConstant };  // reported: enum constant
using bad_alias = int;                        // reported: type alias
using GoodAlias = int;

void badFunction();  // reported: function
void GoodFunction();
// `validate` is an exception among methods only.
void validate();  // reported: function

int BadGlobal;  // reported: global variable
int good_global;
const int BadGlobalConstant = 1;  // reported: global constant
const int kGoodGlobalConstant = 1;
constexpr int badConstexpr = 1;  // reported: constexpr variable
constexpr int kGoodConstexpr = 1;

struct Row {
  int pageSize;  // reported: member
  int page_size;
  // `Name` is an exception among members only, `ok` among methods.
  int Name;
  int ok;
};

class Holder {
 public:
  void badMethod();  // reported: method
  void GoodMethod();
  // The listed accessor and design method pass; another snake_case method is no accessor.
  bool ok() const { return ok_; }
  void validate() const;
  void reset_all();  // reported: method
  // A listed method's name is no member name.
  int isLeafNode;  // reported: member

 private:
  bool ok_ = true;
  int badMember_ = 0;      // reported: private member
  int missing_suffix = 0;  // reported: private member
};

void Locals(int BadParameter) {              // reported: parameter
  int BadLocal = BadParameter;               // reported: local variable
  const int BadLocalConstant = BadLocal;     // reported: local constant
  static const int bad_static_constant = 1;  // reported: static constant
  static const int kGoodStaticConstant = 1;
  // The member exception `Name` is no local variable.
  int Name = BadLocalConstant;  // reported: local variable
  (void)(Name + bad_static_constant + kGoodStaticConstant);
}

}  // namespace good_space
