// The one growable array used for every list in the system.
//
// Elements are stored by value and moved bitwise on growth, so element types
// must be trivially copyable (ints, pointers, plain records).  A vector of
// pointers never frees what its elements point to.
#ifndef OSTRAKIT_SIMPLE_VECTOR_H
#define OSTRAKIT_SIMPLE_VECTOR_H

#include <stdio.h>
#include <string.h>

#include <type_traits>

template <class Type>
class SimpleVector {
    // Growth and copying use memcpy, which would skip the copy constructors and destructors of
    // other types. This turns such a use into a compile error.
    static_assert(std::is_trivially_copyable<Type>::value,
                  "SimpleVector copies its elements bitwise");

  public:
    SimpleVector() : SimpleVector(2) {}

    explicit SimpleVector(int inInitialCapacity) {
        // grow() doubles the capacity, and doubling zero would never make room.
        if (inInitialCapacity < 1) {
            inInitialCapacity = 1;
        }
        elements = new Type[inInitialCapacity];
        numFilledElements = 0;
        maxSize = inInitialCapacity;
        // Remembered as the capacity that deleteAll() returns to.
        minSize = inInitialCapacity;
        printExpansionMessage = false;
        vectorName = "";
    }

    // Copying a vector copies its elements (not what they point to).
    SimpleVector(const SimpleVector &inOther) {
        // The copy gets the same capacity, not just room for the filled slots. The vectorName
        // pointer is shared, not duplicated.
        elements = new Type[inOther.maxSize];
        memcpy(static_cast<void *>(elements), inOther.elements,
               sizeof(Type) * (size_t)inOther.numFilledElements);
        numFilledElements = inOther.numFilledElements;
        maxSize = inOther.maxSize;
        minSize = inOther.minSize;
        printExpansionMessage = inOther.printExpansionMessage;
        vectorName = inOther.vectorName;
    }

    SimpleVector &operator=(const SimpleVector &inOther) {
        // Assigning a vector to itself must do nothing. For others the new array is allocated
        // before the old one is freed, so a failed allocation leaves this vector unchanged.
        if (this != &inOther) {
            Type *fresh = new Type[inOther.maxSize];
            memcpy(static_cast<void *>(fresh), inOther.elements,
                   sizeof(Type) * (size_t)inOther.numFilledElements);
            delete[] elements;
            elements = fresh;
            numFilledElements = inOther.numFilledElements;
            maxSize = inOther.maxSize;
            minSize = inOther.minSize;
            printExpansionMessage = inOther.printExpansionMessage;
            vectorName = inOther.vectorName;
        }
        return *this;
    }

    ~SimpleVector() { delete[] elements; }

    // The element is passed by value, so pushing a copy of one of the vector's own elements still
    // works when grow() frees the old array.
    void push_back(Type inElement) {
        if (numFilledElements >= maxSize) {
            grow();
        }
        elements[numFilledElements] = inElement;
        numFilledElements++;
    }

    // inArray must not point into this vector, because growth during the loop frees that storage.
    // A count of zero or less adds nothing.
    void push_back(const Type *inArray, int inCount) {
        for (int i = 0; i < inCount; i++) {
            push_back(inArray[i]);
        }
    }

    void appendArray(const Type *inArray, int inCount) { push_back(inArray, inCount); }

    void push_front(Type inElement) {
        // This push only makes room, growing if needed; its value is overwritten when anything was
        // there before. Adding 9 to [1, 2] goes through [1, 2, 9] and [1, 1, 2] to [9, 1, 2], so
        // the cost rises with the length.
        push_back(inElement);
        for (int i = numFilledElements - 1; i > 0; i--) {
            elements[i] = elements[i - 1];
        }
        elements[0] = inElement;
    }

    // Pointer to the slot, or null outside 0 .. size()-1.
    Type *getElement(int inIndex) {
        if (inIndex < 0 || inIndex >= numFilledElements) {
            return nullptr;
        }
        // The pointer is valid only until the array is replaced by growth, assignment or
        // deleteAll(). Deleting or inserting in front of the slot puts another element in it.
        return &elements[inIndex];
    }

    const Type *getElement(int inIndex) const {
        if (inIndex < 0 || inIndex >= numFilledElements) {
            return nullptr;
        }
        return &elements[inIndex];
    }

    int size() const { return numFilledElements; }

    bool deleteElement(int inIndex) {
        if (inIndex < 0 || inIndex >= numFilledElements) {
            return false;
        }
        // Closes the gap and keeps the order, so later elements drop by one index: a loop that
        // deletes while counting up must look at the same index again. Capacity stays as it is,
        // and a pointer element's target is not freed.
        for (int i = inIndex; i < numFilledElements - 1; i++) {
            elements[i] = elements[i + 1];
        }
        numFilledElements--;
        return true;
    }

    int getElementIndex(Type inElement) const {
        for (int i = 0; i < numFilledElements; i++) {
            // Pointers are compared by address, so a vector of strings finds the same string
            // object and not an equal text.
            if (elements[i] == inElement) {
                return i;
            }
        }
        return -1;
    }

    // Removes the first match only; later duplicates stay.
    bool deleteElementEqualTo(Type inElement) {
        int index = getElementIndex(inElement);
        if (index == -1) {
            return false;
        }
        return deleteElement(index);
    }

    void deleteAll() {
        numFilledElements = 0;
        // A vector that has grown gives its extra memory back; otherwise the array is kept and
        // refilled from the start.
        if (maxSize > minSize) {
            delete[] elements;
            elements = new Type[minSize];
            maxSize = minSize;
        }
    }

    // A new array (caller deletes with delete[]) holding copies in order.
    Type *getElementArray() const {
        // An empty vector still gives an array of one slot, which the caller must delete too.
        Type *copy = new Type[numFilledElements > 0 ? numFilledElements : 1];
        memcpy(static_cast<void *>(copy), elements, sizeof(Type) * (size_t)numFilledElements);
        return copy;
    }

    void setPrintMessageOnVectorExpansion(bool inPrintMessage, const char *inVectorName = "") {
        printExpansionMessage = inPrintMessage;
        // Only the pointer is kept, so the name must outlive its use by this vector and its
        // copies.
        vectorName = (inVectorName != nullptr) ? inVectorName : "";
    }

    // For SimpleVector<char> only: a new NUL-terminated copy.
    char *getElementString() const {
        static_assert(sizeof(Type) == 1, "getElementString needs a vector of char");
        char *string = new char[numFilledElements + 1];
        memcpy(string, elements, (size_t)numFilledElements);
        string[numFilledElements] = '\0';
        return string;
    }

    // For SimpleVector<char> only: appends the characters without the NUL.
    void appendElementString(const char *inString) {
        static_assert(sizeof(Type) == 1, "appendElementString needs a vector of char");
        for (const char *c = inString; *c != '\0'; c++) {
            push_back((Type)*c);
        }
    }

    int getMaxSize() const { return maxSize; }

  protected:
    void grow() {
        // Doubling from 2 gives 4, 8, 16, so adding many elements copies each a small number of
        // times on average.
        int newSize = 2 * maxSize;
        if (printExpansionMessage) {
            printf("SimpleVector \"%s\" is expanding itself from %d to %d max elements\n",
                   vectorName, maxSize, newSize);
        }
        Type *fresh = new Type[newSize];
        memcpy(static_cast<void *>(fresh), elements, sizeof(Type) * (size_t)numFilledElements);
        delete[] elements;
        elements = fresh;
        maxSize = newSize;
    }

    Type *elements;
    int numFilledElements;
    int maxSize;
    int minSize;
    bool printExpansionMessage;
    const char *vectorName;
};

#endif
