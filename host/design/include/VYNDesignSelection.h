#ifndef VYNDesignSelection_H
#define VYNDesignSelection_H

class VYNPathElement;

/// The user's selection in the design, while state commands run.
class VYNDesignSelection {
 public:
  /// The user selects the object at the end of `iPath`. Inside one callback scope, the path
  /// is offered to every path-element agent that is active in a running state command
  /// (commands in start order, agents in the order of their state): each agent whose
  /// `CheckPath` takes it is valued, and its command's transitions run at once. Answers how
  /// many agents took the path; 0 for a null path or when no command waits for a selection.
  /// The caller keeps its reference on the path; agents hold their own.
  static int Select(VYNPathElement* iPath);
};

#endif
